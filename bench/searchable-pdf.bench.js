// What the searchable-PDF pipeline adds to recognition on a 300-dpi Letter scan, and how its time and memory grow.
// Each measurement runs in a process of its own, whose processor time and peak memory are then its own too.
'use strict';

const { execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { promisify } = require('node:util');
const { Cancellation, recognize, recognizePdf } = require('..');
const { scannedPdf } = require('../tests/js/support/pdf-files');
const { renderPage } = require('../tests/js/support/pdf-readers');
const { benchmarkPage, dpi, report } = require('./support/page');

const allowedGrowth = 100e6;
const limits = { timeoutMs: 3600_000, maxInputBytes: 2 ** 30, maxOutputBytes: 2 ** 30 };

async function measure({ file, calls = [], pdfOptions }) {
  const input = fs.readFileSync(file);
  let outputBytes = 0;
  const start = process.cpuUsage();
  if (pdfOptions) outputBytes = (await recognizePdf(input, { limits }, pdfOptions, new Cancellation())).pdf.length;
  for (const options of calls) await recognize(input, { dpi, limits, ...options }, new Cancellation());
  const { user, system } = process.cpuUsage(start);
  const peakBytes = 1024 * Number(/VmHWM:\s*(\d+)/.exec(fs.readFileSync('/proc/self/status', 'utf8'))[1]);
  console.log(JSON.stringify({ time: user + system, peakBytes, inputBytes: input.length, outputBytes }));
}

async function compare(folder) {
  const saved = (name, bytes) => (fs.writeFileSync(path.join(folder, name), bytes), path.join(folder, name));
  const measured = async (task) => JSON.parse((await promisify(execFile)(process.execPath, [__filename, JSON.stringify(task)])).stdout);
  const picture = saved('page.png', benchmarkPage());
  const scan = renderPage(fs.readFileSync(picture), { dpi: 96, extension: 'png' });
  const engineTime = async (calls, rounds) => (await measured({ file: picture, calls: Array(rounds).fill(calls).flat() })).time / rounds;
  async function document(pages, pdfOptions = {}) {
    const result = await measured({ file: saved(`${pages}.pdf`, scannedPdf(Array(pages).fill(scan), dpi)), pdfOptions });
    return { ...result, pageTime: result.time / pages };
  }

  const longest = document(100); // It takes as long as all the rest, and runs beside them.
  const imageTime = await engineTime([{}], 5);
  const two = await document(2);
  for (const [name, pdfOptions, atMost] of [['recognizePdf', {}, 1.15], ['forceOcr', { forceOcr: true }, 1.4]]) {
    const few = pdfOptions.forceOcr ? await document(2, pdfOptions) : two;
    const many = await document(20, pdfOptions);
    report(`${name}, one page of 20`, 'recognize', many.pageTime / imageTime, atMost);
    report(`${name}, peak memory for 20 pages`, '2 pages, the output and 100 MB',
      many.peakBytes / (few.peakBytes + many.outputBytes + allowedGrowth), 1);
  }
  report('rotatePages, deskew and clean', 'their engine calls',
    (await document(5, { rotatePages: true, deskew: true, clean: true })).pageTime /
    await engineTime([{ language: 'osd', psm: 0 }, { psm: 2 }, {}], 3), 1.4);

  const [ten, hundred] = [await document(10), await longest];
  const ownBytes = ({ peakBytes, inputBytes, outputBytes }) => peakBytes - inputBytes - outputBytes;
  report('one page of 100', 'one page of 10', hundred.pageTime / ten.pageTime, 1.1);
  report('peak memory for 100 pages, less input and output', '2 pages and 100 MB', ownBytes(hundred) / (ownBytes(two) + allowedGrowth), 1);
}

if (process.argv[2]) {
  measure(JSON.parse(process.argv[2]));
} else {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-bench-'));
  compare(folder).finally(() => fs.rmSync(folder, { recursive: true }));
}
