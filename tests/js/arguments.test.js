'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { Cancellation, imageList, modelSublanguages, recognize, recognizePdf } = require('../..');

const pixel = Buffer.from('P1 1 1 0');
const live = new Cancellation();
const failure = (message, code = 'GenericFailure') => ({ message, code });

test('a wrong option names its key, and only the first is reported', () => {
  const cases = [
    [undefined, 'Failed to get property', 'ObjectExpected'],
    [{ language: null }, 'Expected String, got Null on OcrOptions.language', 'StringExpected'],
    [{ oem: 'x', psm: '3' }, 'Expected Number, got String on OcrOptions.psm', 'NumberExpected'],
    [{ model: new Int16Array(1) }, 'Expected Uint8Array, got Int16Array on OcrOptions.model', 'InvalidArg'],
    [{ model: [1] }, 'Expected Uint8Array, got Object on OcrOptions.model', 'InvalidArg'],
    [{ sublanguages: null }, 'Failed to get property names of given object on OcrOptions.sublanguages', 'ObjectExpected'],
    [{ sublanguages: { a: new Int8Array(1) } }, 'Expected Uint8Array, got Int8Array on OcrOptions.sublanguages', 'InvalidArg'],
    [{ config: 'a 1' }, 'Expected an array on OcrOptions.config', 'ArrayExpected'],
    [{ config: ['', 1] }, 'Expected String, got Number on OcrOptions.config', 'StringExpected'],
    [{ limits: null }, 'Failed to get property on OcrOptions.limits', 'ObjectExpected'],
    [{ limits: { maxPixels: 1n } }, 'Expected Number, got BigInt on OcrLimits.maxPixels on OcrOptions.limits', 'NumberExpected'],
    [{ language: 'ENG', limits: { maxInputBytes: 1 } }, 'Additional languages require model bytes'],
  ];
  for (const [options, ...error] of cases) {
    assert.throws(() => recognize(pixel, options, live), failure(...error));
    assert.throws(() => recognizePdf(pixel, options, {}, live), failure(...error));
  }
});

test('a wrong PDF option names its key', () => {
  const cases = [
    [null, 'Failed to get property', 'ObjectExpected'],
    [{ forceOcr: 1, skipText: null }, 'Expected Boolean, got Null on PdfOptions.skipText', 'BooleanExpected'],
    [{ rotatePagesThreshold: '1' }, 'Expected Number, got String on PdfOptions.rotatePagesThreshold', 'NumberExpected'],
    [{ optimize: 256 }, 'Failed to convert u32 to u8 on PdfOptions.optimize'],
    [{ jbig2PageGroupSize: 65536 }, 'Failed to convert u32 to u16 on PdfOptions.jbig2PageGroupSize'],
    [{ optimize: 255, jbig2PageGroupSize: 65535 }, 'Failed to recover `Cancellation` type from napi value', 'InvalidArg'],
  ];
  for (const [options, ...error] of cases) assert.throws(() => recognizePdf(pixel, {}, options), failure(...error));
});

test('arguments are checked from left to right, and the empty list last', () => {
  const wrongInput = failure('Expected a Uint8Array or an array of Uint8Array', 'InvalidArg');
  for (const input of ['x', {}, new Uint16Array(1), [pixel, 'x']]) assert.throws(() => recognize(input), wrongInput);
  assert.throws(() => recognize([], { psm: null }), /on OcrOptions\.psm$/);
  assert.throws(() => recognize([], {}), /Failed to recover `Cancellation`/);
  assert.throws(() => recognize([], {}, live), failure('OCR image list is empty'));
});

test('an integer outside 0 to 2^32 - 1 is thrown, a fraction is cut, and ranges are checked on the worker', async () => {
  const outside = (value) => failure(`Expected a Number from 0 to 4294967295, got ${value}`);
  const ocrCases = [
    [{ limits: { maxPixels: -1 } }, '-1 on OcrLimits.maxPixels on OcrOptions.limits'],
    [{ limits: { maxOutputBytes: 2 ** 33 } }, '8589934592 on OcrLimits.maxOutputBytes on OcrOptions.limits'],
    [{ limits: { timeoutMs: -Infinity } }, '-Infinity on OcrLimits.timeoutMs on OcrOptions.limits'],
    [{ psm: NaN }, 'NaN on OcrOptions.psm'],
    [{ oem: -0.5 }, '-0.5 on OcrOptions.oem'],
    [{ dpi: 2 ** 32 - 0.5 }, '4294967295.5 on OcrOptions.dpi'],
  ];
  for (const [options, got] of ocrCases) {
    assert.throws(() => recognize(pixel, options, live), outside(got));
    assert.throws(() => recognizePdf(pixel, options, {}, live), outside(got));
  }
  const pdfCases = [
    [{ oversample: -1 }, '-1 on PdfOptions.oversample'],
    [{ imageDpi: Infinity }, 'Infinity on PdfOptions.imageDpi'],
    [{ optimize: -1 }, '-1 on PdfOptions.optimize'],
    [{ jbig2PageGroupSize: NaN }, 'NaN on PdfOptions.jbig2PageGroupSize'],
    [{ maxPages: 2 ** 32 }, '4294967296 on PdfOptions.maxPages'],
  ];
  for (const [options, got] of pdfCases) assert.throws(() => recognizePdf(pixel, {}, options, live), outside(got));

  const run = (options) => recognize(pixel, options, live);
  await assert.rejects(run({ dpi: 2 ** 31 }), failure('OCR DPI must be positive and fit in signed 32 bits'));
  await assert.rejects(run({ limits: { maxPixels: 0 } }), /^Error: OCR limits must be positive/);
  await assert.rejects(run({ limits: { maxPixels: 0.9 } }), /^Error: OCR limits must be positive/);
  await run({ psm: 3.9, language: undefined, sublanguages: { skipped: undefined }, limits: { maxPixels: 2 ** 32 - 1 } });
});

test("a getter's exception passes unchanged", () => {
  const thrown = Symbol('mine');
  const limits = { get timeoutMs() { throw thrown; } };
  assert.throws(() => recognize(pixel, { limits }, live), (error) => error === thrown);
});

test('a getter that shrinks or detaches a buffer leaves it empty', async () => {
  const size = 32 << 20;
  const ways = [
    () => ((buffer) => [buffer, () => buffer.resize(0)])(new ArrayBuffer(size, { maxByteLength: size })),
    () => ((buffer) => [buffer, () => structuredClone(buffer, { transfer: [buffer] })])(new ArrayBuffer(size)),
  ];
  const withDoomedBytes = (way, call) => {
    const [buffer, destroy] = way();
    const bytes = new Uint8Array(buffer);
    bytes.set(pixel);
    return call(bytes, (key) => Object.defineProperty({}, key, { get: () => void destroy() }));
  };
  const badModel = failure('Invalid Tesseract model component table');
  for (const way of ways) {
    await assert.rejects(withDoomedBytes(way, (bytes, trap) => recognize([bytes], trap('psm'), live)), /Invalid OCR image/);
    await assert.rejects(
      withDoomedBytes(way, (model, trap) => recognize(pixel, { model, limits: trap('timeoutMs') }, live)), badModel);
    await assert.rejects(withDoomedBytes(way, (bytes, trap) => recognizePdf(bytes, {}, trap('keywords'), live)));
  }
});

test('only a Cancellation of this module is one', () => {
  // A histogram is another native object, with a pointer of its own inside.
  const foreign = [undefined, 1, {}, Object.create(live), require('node:perf_hooks').createHistogram()];
  for (const value of foreign) {
    assert.throws(() => recognize(pixel, {}, value), { message: 'Failed to recover `Cancellation` type from napi value' });
    assert.throws(() => Cancellation.prototype.cancel.call(value), {
      message: 'Failed to unwrap exclusive reference of `Cancellation` type from napi value',
    });
  }
  assert.throws(() => Cancellation(), /new/);
  assert.deepEqual(Object.keys(Cancellation.prototype), ['cancel']);
});

test('imageList tells images from lists of names', () => {
  const list = (text) => imageList(Buffer.from(text, 'latin1'));
  for (const image of ['\x89PNG\r\n\x1a\n', 'RIFF1234WEBP', '\0\0\0 ftypavif', 'GIF87a', 'BM6\0', 'P6\n', 'P1#', 'II*\0']) {
    assert.equal(list(image), null, image);
  }
  assert.deepEqual(list('P1010001.JPG\r\n b.png \n'), ['P1010001.JPG', ' b.png ']);
  assert.deepEqual(list('BMW.png\n'), ['BMW.png']);
  assert.deepEqual(list('RIFF'), ['RIFF']);
  for (const text of ['\x89PNG\r\n\x1a', 'a\0']) assert.throws(() => list(text), failure('Invalid OCR image or image list'));
  for (const text of ['', '\n', 'a\n\nb']) assert.throws(() => list(text), failure('OCR image list is empty'));
  assert.throws(() => imageList('a.png'), { code: 'InvalidArg' });
});

test('modelSublanguages reads exactly the bytes of its view', () => {
  const model = Buffer.from('..\x01\0\0\0\x0c\0\0\0\0\0\0\0tessedit_load_sublangs Latin!!', 'latin1');
  assert.deepEqual(modelSublanguages(model.subarray(2, -2)), ['Latin']);
  assert.throws(() => modelSublanguages(model), failure('Invalid Tesseract model component table'));
});
