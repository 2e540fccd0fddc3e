// 2,000 small mixed calls, eight at a time, a third of them failing or cancelled. Results must equal those of calls
// made one by one, and no memory, descriptor or thread may pile up.
'use strict';

process.env.UV_THREADPOOL_SIZE = '8';

const assert = require('node:assert/strict');
const { readdirSync } = require('node:fs');
const { Cancellation, recognize, recognizePdf } = require('..');
const { drawPage } = require('../tests/js/support/pages');
const { scanOf, scannedPdf } = require('../tests/js/support/pdf-files');
const { report } = require('./support/page');

const calls = Number(process.argv[2] ?? 2000);
const lines = ['Harbour lights'];
const picture = drawPage(lines, { width: 320 });
const scan = scannedPdf([scanOf(lines, { width: 320 })], 288);

// The identifier of a PDF/A file is the time at which it was made.
const comparable = ({ pdf, ...rest }) => ({ ...rest, pdf: pdf?.toString('latin1').replace(/\/ID \[[^]*$/, '') });

function cancelled(call) {
  const cancellation = new Cancellation();
  setTimeout(() => cancellation.cancel(), Math.random() * 100);
  return call(cancellation).then(() => ({}), (error) => (assert.equal(error.message, 'OCR cancelled'), {}));
}

const kinds = [
  () => recognize(picture, {}, new Cancellation()),
  () => recognize(picture, { userWords: 'Harbour\n', config: ['tessedit_create_pdf 1'] }, new Cancellation()),
  () => recognizePdf(scan, {}, {}, new Cancellation()),
  () => recognizePdf(scan, {}, { deskew: true, cleanFinal: true, optimize: 3, outputType: 'pdf' }, new Cancellation()),
  () => recognizePdf(scan, { limits: { maxOutputBytes: 2000 } }, {}, new Cancellation()).catch(({ message }) => ({ message })),
  () => cancelled((cancellation) => recognizePdf(scan, {}, { forceOcr: true }, cancellation)),
];

const countOf = (folder) => readdirSync(`/proc/self/${folder}`).length;

/** Makes the calls, and returns the median of the memory in use after each. */
async function soak(count, expected) {
  const samples = [];
  let next = 0;
  await Promise.all(Array.from({ length: 8 }, async () => {
    while (next < count) {
      const kind = next++ % kinds.length;
      assert.deepEqual(comparable(await kinds[kind]()), expected[kind]);
      samples.push(process.memoryUsage.rss());
    }
  }));
  return samples.sort((a, b) => a - b)[samples.length >> 1];
}

async function main() {
  const expected = [];
  for (const kind of kinds) expected.push(comparable(await kind()));
  const tenth = calls / 10;
  await soak(tenth, expected);
  const held = ['fd', 'task'].map(countOf);
  const early = await soak(tenth, expected);
  await soak(7 * tenth, expected);
  const late = await soak(tenth, expected);
  assert.deepEqual(['fd', 'task'].map(countOf), held);
  report(`memory after ${calls} mixed calls`, `after ${tenth}`, late / early, 1.1);
}

main();
