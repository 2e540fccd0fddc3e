// Small files that ask for enormous amounts of time, memory or stack. Run as a program, with the name of one and a
// task in JSON, it puts that one through recognizePdf and prints what happened.
'use strict';

const { execFile } = require('node:child_process');
const { readFileSync } = require('node:fs');
const { promisify } = require('node:util');
const { constants, deflateRawSync, deflateSync } = require('node:zlib');
const { noiseSamples } = require('./pages');
const { buildPdf, stream } = require('./pdf-files');

const letter = '/MediaBox [0 0 612 792]';
const page = (content, resources = '', objects = {}, box = letter) =>
  buildPdf({ objects, inherited: `${box} /Resources << ${resources} >>`, pages: [{ content }] });
const numbered = (count, textOf) => Object.fromEntries(Array.from({ length: count }, (_, index) => [200 + index, textOf(201 + index, index === count - 1)]));
const image = (width, height, entries, data) => stream(`/Subtype /Image /Width ${width} /Height ${height} /ColorSpace /DeviceGray ${entries}`, data);
const paintImage = (object) => page('612 0 0 792 0 0 cm /X Do', '/XObject << /X 3 0 R >>', { 3: object });

/** zlib data for so many mebibytes of one byte. It has no end, which nobody will get to. */
function deflated(mebibytes, byte) {
  const block = deflateRawSync(Buffer.alloc(1 << 20, byte), { finishFlush: constants.Z_FULL_FLUSH });
  return Buffer.concat([Buffer.of(0x78, 0x9c), ...Array(mebibytes).fill(block)]);
}

const withContent = (data) => buildPdf({
  objects: { 3: stream('/Filter /FlateDecode', data) }, inherited: letter, pages: [{ content: '', entries: '/Contents 3 0 R' }],
});

const forms = (depth, paint, entries = '', box = letter) => page('/X Do', '/XObject << /X 200 0 R >>', numbered(depth, (next, isLast) =>
  stream(`/Subtype /Form /BBox [0 0 612 792] ${entries} /Resources << /XObject << /X ${next} 0 R >> >>`, isLast ? '0 0 612 792 re f' : paint)), box);

const bombs = {
  'forms that double': () => forms(60, '/X Do /X Do'),
  'page-sized groups, 64 deep': () => forms(64, '0 0 612 792 re f /X Do', '/Group << /S /Transparency >>'),
  'one large image, 50,000 times': () => page(`612 0 0 792 0 0 cm ${'/X Do '.repeat(50_000)}`, '/XObject << /X 3 0 R >>',
    { 3: image(4000, 5000, '/BitsPerComponent 8 /Filter /FlateDecode', deflateSync(Buffer.alloc(4000 * 5000, 128))) }),
  'thousands of huge curves': () => page(`0 0 m ${'1e9 -1e9 -1e9 1e9 0 0 c '.repeat(5000)} B`),
  'endless dashes': () => page(`[0.0001] 0 d ${'0 0 m 612 792 l S '.repeat(5000)}`),
  'a tiny pattern, many times': () => page(`/Pattern cs /P scn ${'0 0 612 792 re f '.repeat(5000)}`, '/Pattern << /P 3 0 R >>',
    { 3: stream('/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 /Resources << >>', '0 0 .5 .5 re f') }),
  'gigabytes of blank content': () => withContent(deflated(4096, ' ')),
  'one string of 150 MB': () => withContent(deflateSync(Buffer.alloc(150e6, 'a').fill('(', 0, 1).fill(')Tj', 150e6 - 3), { level: 1 })),
  'an array of 70 million numbers': () => withContent(deflateSync(Buffer.alloc(140e6, '0 ').fill('[', 0, 1), { level: 1 })),
  'gigabytes of image data': () => paintImage(image(2000, 2000, '/BitsPerComponent 8 /Filter /FlateDecode', deflated(4096, 0))),
  'an unpainted image of noise, to recompress': () => page('', '/XObject << /X 3 0 R >>',
    { 3: image(4000, 5000, '/BitsPerComponent 8 /Filter /FlateDecode', deflateSync(noiseSamples(4000 * 5000), { level: 1 })) }),
  'a huge declared image': () => paintImage(image(2e9, 2e9, '/BitsPerComponent 1 /Filter /CCITTFaxDecode', '')),
  'a huge declared page': () => page('', '', {}, '/MediaBox [0 0 1e30 1e30]'),
  'a huge declared table': () => Buffer.from('%PDF-1.7\nxref\n0 4000000000\ntrailer\n<< /Size 4000000000 >>\nstartxref\n9\n%%EOF'),
  'arrays, a million deep': () => page('['.repeat(1e6)),
  'saves, a million deep': () => page('q '.repeat(1e6)),
  'a page tree, 50,000 deep': () => buildPdf({
    pages: [{ content: '' }],
    objects: { 2: `<< /Type /Pages /Kids [200 0 R] ${letter} >>`, ...numbered(50_000, (next, isLast) => `<< /Type /Pages /Kids [${isLast ? 100 : next} 0 R] >>`) },
  }),
  'soft masks, as deep as is permitted': () => page('/G gs 0 0 9 9 re f', '/ExtGState << /G << /SMask << /S /Alpha /G 200 0 R >> >> >>',
    numbered(99, (next, isLast) => stream(`/Subtype /Form /BBox [0 0 9 9] /Group << /S /Transparency >>
      /Resources << /ExtGState << /G << /SMask << /S /Alpha /G ${next} 0 R >> >> >> >>`,
    `${isLast ? `${'['.repeat(64)}${']'.repeat(64)} MP` : '/G gs'} 0 0 9 9 re f`)), '/MediaBox [0 0 9 9]'),
  'forms, as deep as is permitted': () => forms(64, '/X Do', '', '/MediaBox [0 0 9 9]'),
};

async function detonate(name, { timeoutMs, cancelAfterMs, pdfOptions = {} }) {
  const { Cancellation, recognizePdf } = require('../../..');
  const input = bombs[name]();
  const cancellation = new Cancellation();
  const start = performance.now();
  const timer = cancelAfterMs && setTimeout(() => cancellation.cancel(), cancelAfterMs);
  const error = await recognizePdf(input, { limits: { timeoutMs } }, pdfOptions, cancellation).then(() => null, ({ message }) => message);
  const elapsedMs = performance.now() - start;
  clearTimeout(timer);
  const peakBytes = 1024 * Number(/VmHWM:\s*(\d+)/.exec(readFileSync('/proc/self/status', 'utf8'))[1]);
  console.log(JSON.stringify({ error, elapsedMs, peakBytes }));
}

/** Resolves to `{ error, elapsedMs, peakBytes }` of a process of its own, and rejects if that dies. */
async function runBomb(name, task) {
  return JSON.parse((await promisify(execFile)(process.execPath, [__filename, name, JSON.stringify(task)])).stdout);
}

if (require.main === module) detonate(process.argv[2], JSON.parse(process.argv[3]));
module.exports = { bombNames: Object.keys(bombs), runBomb };
