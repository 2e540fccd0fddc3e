// What the searchable-PDF pipeline adds to recognition on a 300-dpi Letter scan, and how its memory grows.
// Each measurement runs in a process of its own, whose peak memory is then its own too.
'use strict';

const { execFileSync } = require('node:child_process');
const { readFileSync } = require('node:fs');
const { Cancellation, recognize, recognizePdf } = require('..');
const { drawPage } = require('../tests/js/support/pages');
const { scanOf, scannedPdf } = require('../tests/js/support/pdf-files');

const dpi = 300;
const manyPages = 20;
const allowedGrowth = 100e6;
const limits = { timeoutMs: 3600_000, maxOutputBytes: 2 ** 30 };

async function measure({ images, pdfOptions }) {
  const input = readFileSync(0);
  let outputBytes = 0;
  const start = process.cpuUsage();
  if (pdfOptions) outputBytes = (await recognizePdf(input, { limits }, pdfOptions, new Cancellation())).pdf.length;
  for (let count = 0; count < images; count++) await recognize(input, { dpi, limits }, new Cancellation());
  const { user, system } = process.cpuUsage(start);
  const peakBytes = 1024 * Number(/VmHWM:\s*(\d+)/.exec(readFileSync('/proc/self/status', 'utf8'))[1]);
  console.log(JSON.stringify({ time: user + system, peakBytes, outputBytes }));
}

const measured = (input, task) => JSON.parse(execFileSync(process.execPath, [__filename, JSON.stringify(task)], { input }));
const report = (work, against, ratio, atMost) => console.log(JSON.stringify({ work, against, ratio, atMost }));

function compare() {
  const lines = Array.from({ length: 64 }, (_, line) => `On day ${line} the ferry left the northern harbour with ` +
    `${37 * line} passengers, four crates of oranges and the morning post, and returned before dark.`);
  const letter = { width: 2550, fontSize: 40 };
  const scan = scanOf(lines, letter);
  const [short, long] = [2, manyPages].map((pages) => scannedPdf(Array(pages).fill(scan), dpi));

  const images = 5;
  const imageTime = measured(drawPage(lines, letter), { images }).time / images;
  for (const [name, pdfOptions, atMost] of [['recognizePdf', {}, 1.15], ['forceOcr', { forceOcr: true }, 1.4]]) {
    const [few, many] = [short, long].map((input) => measured(input, { pdfOptions }));
    report(`${name}, one page of ${manyPages}`, 'recognize', many.time / manyPages / imageTime, atMost);
    report(`${name}, peak memory for ${manyPages} pages`, '2 pages, the output and 100 MB',
      many.peakBytes / (few.peakBytes + many.outputBytes + allowedGrowth), 1);
  }
}

if (process.argv[2]) measure(JSON.parse(process.argv[2]));
else compare();
