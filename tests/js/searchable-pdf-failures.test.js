// What recognizePdf refuses, and how it stops.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { test } = require('node:test');
const { Cancellation, recognizePdf } = require('../..');
const { drawPage, grayPng, noiseSamples } = require('./support/pages');
const { buildPdf, scanOf, scannedPdf, stream } = require('./support/pdf-files');

const run = async (input, options = {}, limits = {}) => recognizePdf(input, { limits }, options, new Cancellation());
const blankPage = (content, more) => buildPdf({ inherited: '/MediaBox [0 0 18 18]', pages: [{ content }], ...more });
const blank = blankPage('');

test('options are checked in a fixed order, before the input is looked at', async () => {
  const faults = [
    [{ maxPages: 0 }, 'PDF page limit must be positive'],
    [{ optimize: 4 }, 'Optimization level must be between 0 and 3'],
    [{ oversample: 5001 }, 'Invalid PDF OCR resolution or optimization level'],
    [{ skipText: true }, 'Choose only one existing-text mode'],
    [{ redoOcr: true, deskew: true }, 'Redo OCR cannot be combined with deskew, final cleaning or background removal'],
    [{ rotatePagesThreshold: -0.5 }, 'Orientation confidence threshold must be finite and nonnegative'],
    [{ pages: '2-1' }, 'Page ranges must be positive and ascending'],
    [{ outputType: 'PDF' }, 'Invalid PDF output type'],
    [{}, /^Invalid PDF: /],
  ];
  for (const [index, [, message]] of faults.entries()) {
    const options = Object.assign({}, ...faults.slice(index).map(([fault]) => fault));
    await assert.rejects(run(Buffer.from('II*\0'), options), { message, code: 'GenericFailure' });
  }
});

test('documents that cannot be processed are refused by name', async () => {
  const filtered = stream('/Filter /FlateDecode', 'not deflated');
  for (const [input, message] of [
    [blankPage('', { trailer: '/Encrypt << /Filter /Standard >>' }), 'Encrypted PDFs must be decrypted before OCR'],
    [buildPdf({ pages: [] }), 'PDF page limit exceeded or document has no pages'],
    [buildPdf({ pages: [{ content: '' }] }), 'PDF page has no MediaBox'],
    [blankPage('', { objects: { 3: filtered }, pages: [{ content: '', entries: '/Contents 3 0 R' }] }), /^Cannot inspect PDF text: /],
    [blankPage('/Missing sh'), 'PDF page 1 rendering failed: PDF raster limit or invalid or unsupported content stream\n'],
    [blankPage('', { trailer: '/Info 7' }), 'Invalid PDF information dictionary'],
  ]) {
    await assert.rejects(run(input, { title: 'a' }), { message });
  }
});

test('a page range must select a page of the document', async () => {
  const twoPages = blankPage('', { pages: [{ content: '' }, { content: '' }] });
  const png = drawPage(['a'], { width: 100 });
  for (const [input, options, message] of [
    [twoPages, { pages: '5-9' }, "PDF page range selects none of the document's 2 pages"],
    [twoPages, { pages: '3,4-4', skipText: true }, "PDF page range selects none of the document's 2 pages"],
    [png, { pages: '2', imageDpi: 300 }, "PDF page range selects none of the document's 1 page"],
  ]) {
    await assert.rejects(run(input, options), { message, code: 'GenericFailure' });
  }
  assert.equal((await run(twoPages, { pages: '3,2-9', outputType: 'none' })).text, '[OCR skipped on page(s) 1]\f');
});

test('an image needs a resolution and no alpha channel', async () => {
  const png = drawPage(['a'], { width: 100 });
  const transparent = execFileSync('rsvg-convert', { input: '<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>' });
  const invalid = (reason) => ({ message: `Invalid input image: ${reason}` });
  await assert.rejects(run(png), invalid('missing or implausible resolution; use --image-dpi'));
  await assert.rejects(run(transparent, { imageDpi: 300 }), invalid('remove the alpha channel before OCR'));
  await assert.rejects(run(png.subarray(0, 60), { imageDpi: 300 }), { message: /^Invalid input image: / });
  await assert.rejects(run(png, {}, { maxPixels: 100 }), { message: 'OCR pixel limit exceeded' });
  assert.equal((await run(png, { imageDpi: 72 })).pages, 1);
});

test('each limit may be reached, but not passed', async () => {
  const twoPages = blankPage('', { pages: [{ content: '' }, { content: 'BT (a) Tj ET' }] });
  const farOut = blankPage('', { inherited: '/MediaBox [1000000000 1000000000 1000000090 1000000090]' });
  const options = { pages: '2', skipText: true, outputType: 'pdf' };
  const { pdf, text } = await run(twoPages, options);
  for (const [attempt, limit, message] of [
    [(maxInputBytes) => run(twoPages, options, { maxInputBytes }), twoPages.length, 'OCR input byte limit exceeded'],
    [(maxPages) => run(twoPages, { ...options, maxPages }), 2, 'PDF page limit exceeded or document has no pages'],
    [(maxPixels) => run(blank, { oversample: 2000 }, { maxPixels }), 500 * 500, 'PDF page pixel limit exceeded'],
    // 90 points drawn at 400 dpi; so far from the origin, single precision would make them 64.
    [(maxPixels) => run(farOut, {}, { maxPixels }), 500 * 500, 'PDF page pixel limit exceeded'],
    [(maxOutputBytes) => run(twoPages, options, { maxOutputBytes }), pdf.length + text.length, 'PDF output byte limit exceeded'],
  ]) {
    await attempt(limit);
    await assert.rejects(attempt(limit - 1), { message });
  }
  await assert.rejects(run(twoPages, { ...options, title: 'abc' }, { maxOutputBytes: text.length + 7 }),
    { message: 'PDF metadata output byte limit exceeded' });
});

test('a cancel and the deadline reach a running render, and the deadline a running engine', { timeout: 60_000 }, async () => {
  const slowToDraw = blankPage('/Half gs 0 0 999 999 re f\n'.repeat(20_000), {
    inherited: '/MediaBox [0 0 999 999] /Resources << /ExtGState << /Half << /ca 0.5 >> >> >>',
  });
  const cancellation = new Cancellation();
  setTimeout(() => cancellation.cancel(), 500);
  await assert.rejects(recognizePdf(slowToDraw, { limits: { timeoutMs: 600_000 } }, {}, cancellation),
    { message: 'OCR cancelled' });
  const timedOut = { message: 'OCR recognition exceeded its deadline' };
  await assert.rejects(run(slowToDraw, {}, { timeoutMs: 500 }), timedOut);

  const dense = scanOf(Array(60).fill('The quick brown fox jumps over the lazy dog. '.repeat(5)), { width: 1900, fontSize: 20 });
  await assert.rejects(run(scannedPdf(Array(3).fill(dense), 288), {}, { timeoutMs: 1500 }), timedOut);
});

test('a PDF/A refusal names forceOcr only where the same call with it would pass', async () => {
  const widget = '<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [0 0 9 9] >>';
  const helvetica = '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>';
  const form = blankPage('', {
    objects: { 5: widget },
    catalog: '/AcroForm << /Fields [5 0 R] >>',
    pages: [{ content: '' }, { content: '', entries: '/Annots [5 0 R]' }],
  });
  const opening = blankPage('', { catalog: '/OpenAction [100 0 R /Fit]' });
  const typed = blankPage('', {
    objects: { 5: helvetica },
    pages: [{ content: 'BT /F 9 Tf (a) Tj ET', entries: '/Resources << /Font << /F 5 0 R >> >>' }, { content: '' }],
  });
  const either = (key) => `PDF/A cannot retain ${key}; use ordinary PDF or --force-ocr`;
  const fonts = 'PDF/A requires embedded source fonts; use ';
  for (const [input, options, message] of [
    [form, {}, either('AcroForm')],
    [form, { pages: '1' }, 'PDF/A cannot retain AcroForm; use ordinary PDF'],
    [form, { pages: '1', forceOcr: true }, 'PDF/A cannot retain AcroForm; use ordinary PDF'],
    [opening, {}, 'PDF/A cannot retain OpenAction; use ordinary PDF'],
    [opening, { forceOcr: true }, 'PDF/A cannot retain OpenAction; use ordinary PDF'],
    [typed, { skipText: true }, `${fonts}--force-ocr`],
    [typed, { pages: '2' }, `${fonts}ordinary PDF`],
    [typed, { pages: '2', forceOcr: true, outputType: 'pdfa-1' }, `${fonts}ordinary PDF`],
  ]) {
    await assert.rejects(run(input, options), { message }, `${JSON.stringify(options)}`);
  }
  for (const input of [form, typed]) assert.equal((await run(input, { forceOcr: true })).pages, 2);
});

test('a deadline and a cancel reach the compression of an image', { timeout: 60_000 }, async () => {
  // About ten seconds of compressing, all at once, were it not polled.
  const noise = grayPng({ width: 4000, height: 4000, pixels: noiseSamples(16e6) });
  for (const [timeoutMs, cancelAfterMs, message] of [
    [1000, undefined, 'OCR recognition exceeded its deadline'],
    [600_000, 1000, 'OCR cancelled'],
  ]) {
    const cancellation = new Cancellation();
    const timer = cancelAfterMs && setTimeout(() => cancellation.cancel(), cancelAfterMs);
    const start = performance.now();
    await assert.rejects(recognizePdf(noise, { limits: { timeoutMs } }, { imageDpi: 300 }, cancellation), { message });
    clearTimeout(timer);
    assert.ok(performance.now() - start < 4000, `${message} after ${performance.now() - start} ms`);
  }
});
