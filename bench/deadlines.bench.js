// How late a call answers its deadline and a cancel, swept over the moment at which they fall. Each run is one
// call, or four at once, on an idle worker pool: for a deadline its lateness is the time from the call's start to
// its rejection, less `limits.timeoutMs`; for a cancel, the time from `cancellation.cancel()` to the rejection.
// A call that settles before the deadline or the cancel is no data point; a rejection with any other text than a
// deadline's or a cancel's is counted apart and printed. Each row gives the worst lateness over its sweep. The
// four calls at once take the four threads of the default pool.
//
//   VEXA_BENCH_SWEEP=FROM:TO:STEP   the moments in seconds, by default 0.5:6.5:0.15; or a list, such as 0.8,2.3
//   VEXA_BENCH_ROWS=WORD,...        only the rows whose input is named so: scan, noise, four
//   VERBOSE=1                       prints each run's lateness to stderr
'use strict';

const { execFileSync } = require('node:child_process');
const { randomBytes } = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Cancellation, recognize, recognizePdf } = require('..');
const { drawPage, grayPng } = require('../tests/js/support/pages');
const { buildPdf, stream } = require('../tests/js/support/pdf-files');
const { logLine, report } = require('./support/page');

const answers = {
  deadline: ['OCR recognition exceeded its deadline'],
  cancel: ['OCR cancelled'],
};
const noTimeoutMs = 600_000;

/** The moments of the sweep, in milliseconds. */
function sweep() {
  const setting = process.env.VEXA_BENCH_SWEEP ?? '0.5:6.5:0.15';
  const range = setting.includes(':');
  const ms = setting.split(range ? ':' : ',').map((seconds) => Math.round(Number(seconds) * 1000));
  if (ms.some((value) => !(value > 0)) || (range && ms.length !== 3)) throw new Error(`VEXA_BENCH_SWEEP: ${setting}`);
  if (!range) return ms;
  const [from, to, step] = ms;
  return Array.from({ length: Math.floor((to - from) / step) + 1 }, (_, index) => from + index * step);
}

/** The width, height and components of a JPEG file, which must be baseline (ITU-T T.81, B.1.1.3). */
function jpegFrame(jpeg) {
  for (let at = 2; at + 4 <= jpeg.length; at += 2 + jpeg.readUInt16BE(at + 2)) {
    const marker = jpeg[at + 1];
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
      if (marker !== 0xc0) throw new Error(`not a baseline JPEG file: SOF marker ${marker.toString(16)}`);
      return { height: jpeg.readUInt16BE(at + 5), width: jpeg.readUInt16BE(at + 7), components: jpeg[at + 9] };
    }
  }
  throw new Error('a JPEG file without a frame');
}

/**
 * A Letter page of a log book at 200 dpi, as SVG: dark blue ink on cream paper, with a red stamp.
 * Lines are numbered on from `firstDay`.
 */
function logPageSvg(firstDay) {
  const texts = Array.from({ length: 58 }, (_, line) =>
    `<text x="120" y="${160 + 34 * line}">${logLine(firstDay + line)}</text>`);
  return `<svg xmlns="http://www.w3.org/2000/svg" width="8.5in" height="11in" viewBox="0 0 1700 2200">
    <rect width="1700" height="2200" fill="#f3ebd5"/>
    <g font-family="Liberation Serif" font-size="25" fill="#1d2f6b">${texts.join('')}</g>
    <g transform="translate(1380 2080) rotate(-12)" fill="none" stroke="#c0392b" stroke-width="6">
      <circle r="95"/>
      <text x="-78" y="10" font-family="Liberation Sans" font-size="32" fill="#c0392b" stroke="none">RECEIVED</text>
    </g></svg>`;
}

/** A 9-page scan in colour: each page is one baseline JPEG image at 200 dpi that covers it. */
function colourScan() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-ocr-'));
  try {
    const svgs = Array.from({ length: 9 }, (_, page) => {
      const file = path.join(folder, `page-${page}.svg`);
      fs.writeFileSync(file, logPageSvg(1 + 58 * page));
      return file;
    });
    const drawn = path.join(folder, 'drawn.pdf');
    execFileSync('rsvg-convert', ['-f', 'pdf', '-o', drawn, ...svgs]);
    const renderDriver = path.join(__dirname, '..', 'build', 'render_driver');
    execFileSync(renderDriver, [drawn, folder, '-jpeg', '-r', '200', '-jpegopt', 'quality=75']);
    const jpegs = fs.readdirSync(folder).filter((name) => name.endsWith('.jpg')).sort()
      .map((name) => fs.readFileSync(path.join(folder, name)));
    const images = jpegs.map((jpeg) => {
      const { width, height, components } = jpegFrame(jpeg);
      if (components !== 3) throw new Error(`a scan page with ${components} components`);
      return stream(`/Type /XObject /Subtype /Image /Width ${width} /Height ${height} /ColorSpace /DeviceRGB
        /BitsPerComponent 8 /Filter /DCTDecode`, jpeg.toString('latin1'));
    });
    return buildPdf({
      objects: Object.fromEntries(images.map((image, index) => [200 + index, image])),
      pages: images.map((_, index) => ({
        content: '612 0 0 792 0 0 cm /Scan Do',
        entries: `/MediaBox [0 0 612 792] /Resources << /XObject << /Scan ${200 + index} 0 R >> >>`,
      })),
    });
  } finally {
    fs.rmSync(folder, { recursive: true });
  }
}

/** Gray noise, one random byte a pixel, just under the default pixel limit of 40,000,000. */
function grayNoise() {
  const [width, height] = [8000, 4999];
  return grayPng({ width, height, pixels: randomBytes(width * height) });
}

/**
 * Waits until the worker pool is free for the next run: a call that a stop ended frees what it kept on the
 * pool after it has answered. The pool takes work in order, so once one quick call on each of its threads has
 * settled, all work queued before them has started, and all of it has ended when it took every thread, as the
 * freeing after four calls at once does. A freeing after one call may still run on one thread, beside the
 * next run's single call.
 */
async function idlePool() {
  const threads = Number(process.env.UV_THREADPOOL_SIZE ?? 4);
  const quickCall = () => recognize(Buffer.from('not an image'), {}, new Cancellation());
  await Promise.allSettled(Array.from({ length: threads }, quickCall));
}

/**
 * Runs `calls` calls at once, with the deadline or the cancel at `atMs`. Resolves to one outcome for each call:
 * `{ latenessMs, succeeded }` for an answer, `{ first: true }` for a call that succeeded before the moment, or
 * `{ other }` with the text of a rejection of another kind.
 */
async function runAt(start, event, atMs, calls) {
  const cancellation = new Cancellation();
  const timeoutMs = event === 'deadline' ? atMs : noTimeoutMs;
  const startMs = performance.now();
  let eventMs = event === 'deadline' ? startMs + atMs : Infinity;
  const timer = event === 'cancel' && setTimeout(() => {
    eventMs = performance.now();
    cancellation.cancel();
  }, atMs);
  const settled = await Promise.all(Array.from({ length: calls }, () => start(timeoutMs, cancellation).then(
    () => ({ endMs: performance.now() }),
    ({ message }) => ({ endMs: performance.now(), message }))));
  clearTimeout(timer);
  await idlePool();
  return settled.map(({ endMs, message }) => {
    if (message !== undefined && !answers[event].includes(message)) return { other: message };
    if (message === undefined && endMs < eventMs) return { first: true };
    return { latenessMs: endMs - eventMs, succeeded: message === undefined };
  });
}

/** Sweeps one input and event, and prints its row. */
async function sweepRow({ name, start, calls, aimMs }, event, moments) {
  const worst = { latenessMs: -Infinity, atMs: 0 };
  let [first, others] = [0, 0];
  for (const atMs of moments) {
    for (const outcome of await runAt(start, event, atMs, calls)) {
      const seconds = (atMs / 1000).toFixed(2);
      if (outcome.first) first++;
      if (outcome.other) others++;
      if (process.env.VERBOSE || outcome.other) {
        const lateness = outcome.first ? 'done first' : outcome.other ??
          `${Math.round(outcome.latenessMs)} ms late${outcome.succeeded ? ', and succeeded' : ''}`;
        console.error(`${name}, ${event} at ${seconds} s: ${lateness}`);
      }
      if (outcome.latenessMs > worst.latenessMs) Object.assign(worst, { latenessMs: outcome.latenessMs, atMs });
    }
  }
  const runs = moments.length * calls;
  const where = worst.latenessMs === -Infinity ? 'no answer' : `worst at ${(worst.atMs / 1000).toFixed(2)} s`;
  const counts = [`${runs} calls`, first && `${first} done first`, others && `${others} failed otherwise`];
  const after = event === 'deadline' ? 'the deadline' : 'a cancel';
  const ratio = Math.max(0, worst.latenessMs) / aimMs;
  report(`latest answer after ${after}, ${name} (${where}; ${counts.filter(Boolean).join(', ')})`, `${aimMs} ms`, ratio, 1);
}

async function main() {
  const chosen = process.env.VEXA_BENCH_ROWS?.split(',');
  const inputs = [
    // The searchable file comes to some 39 MB, past the default output limit.
    { key: 'scan', name: '9-page colour scan, forceOcr', make: colourScan, calls: 1, aimMs: 250,
      run: (pdf, timeoutMs, cancellation) =>
        recognizePdf(pdf, { limits: { timeoutMs, maxOutputBytes: 1 << 27 } }, { forceOcr: true }, cancellation) },
    { key: 'noise', name: '40 MP of gray noise', make: grayNoise, calls: 1, aimMs: 500,
      run: (png, timeoutMs, cancellation) => recognize(png, { limits: { timeoutMs } }, cancellation) },
    { key: 'four', name: '40 MP of gray noise, four calls at once', make: grayNoise, calls: 4, aimMs: 500,
      run: (png, timeoutMs, cancellation) => recognize(png, { limits: { timeoutMs } }, cancellation) },
  ].filter(({ key }) => !chosen || chosen.includes(key));
  const moments = sweep();

  // Models load on the first call: a warm engine makes every moment of the sweep alike.
  await recognize(drawPage([logLine(1)]), {}, new Cancellation());
  for (const { make, run, ...input } of inputs) {
    const bytes = make();
    const start = (timeoutMs, cancellation) => run(bytes, timeoutMs, cancellation);
    for (const event of ['deadline', 'cancel']) await sweepRow({ ...input, start }, event, moments);
  }
}

main();
