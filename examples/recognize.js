// Prints the text of an image: node examples/recognize.js [IMAGE]
// Without an argument it draws sample-page.svg and reads that.
'use strict';

const { execFileSync } = require('node:child_process');
const { readFileSync } = require('node:fs');
const path = require('node:path');
const { Cancellation, recognize } = require('..');

async function main(file) {
  const image = file ? readFileSync(file) : execFileSync('rsvg-convert', [path.join(__dirname, 'sample-page.svg')]);

  const cancellation = new Cancellation();
  process.once('SIGINT', () => cancellation.cancel());

  const { text, width, height, confidence } = await recognize(image, { limits: { timeoutMs: 60_000 } }, cancellation);
  console.log(text);
  console.log(`${width} x ${height} pixels, confidence ${confidence}`);
}

main(process.argv[2]).catch((error) => {
  console.error(error.message);
  process.exitCode = 1;
});
