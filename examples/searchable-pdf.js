// Makes a scan searchable: node examples/searchable-pdf.js [INPUT OUTPUT.pdf]
// Without arguments it draws sample-page.svg as a 300-dpi scan, and writes build/sample.pdf.
'use strict';

const { execFileSync } = require('node:child_process');
const { readFileSync, writeFileSync } = require('node:fs');
const path = require('node:path');
const { Cancellation, recognizePdf } = require('..');

// The defaults suit a short document from a stranger. These suit a long one of your own.
const limits = { maxInputBytes: 2 ** 30, maxOutputBytes: 2 ** 31, maxPixels: 150_000_000, timeoutMs: 6 * 3600_000 };

async function makeSearchable(input, outputPath, options) {
  const cancellation = new Cancellation();
  process.once('SIGINT', () => cancellation.cancel());

  const { pdf, text, pages } = await recognizePdf(input, { limits }, { maxPages: 5000, ...options }, cancellation);
  writeFileSync(outputPath, pdf);
  console.log(text.replaceAll('\f', '\n'));
  console.log(`Wrote ${outputPath} (${pages} ${pages === 1 ? 'page' : 'pages'})`);
}

async function main(files) {
  if (files.length === 0) {
    const scan = execFileSync('rsvg-convert', [path.join(__dirname, 'sample-page.svg')]);
    return makeSearchable(scan, path.join(__dirname, '../build/sample.pdf'), { imageDpi: 300 });
  }
  if (files.length !== 2) throw new Error('Usage: npm start -- INPUT OUTPUT.pdf');

  // npm runs scripts in the package's folder, and says where it was called from.
  const [input, output] = files.map((file) => path.resolve(process.env.INIT_CWD ?? '', file));
  // Pages that have text already stay as they are. Plain PDF can keep what PDF/A would refuse.
  return makeSearchable(readFileSync(input), output, { skipText: true, outputType: 'pdf' });
}

main(process.argv.slice(2)).catch((error) => {
  console.error(error.message);
  process.exitCode = 1;
});
