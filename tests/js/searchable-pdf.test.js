// What recognizePdf writes, as independent readers see it.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { Cancellation, recognize, recognizePdf } = require('../..');
const { drawPage, grayJpeg, grayPng, turnedAnticlockwise } = require('./support/pages');
const { buildPdf, imageObject, scanOf, scannedPdf, sizeOf, stream } = require('./support/pdf-files');
const { pageWords, placedWords, renderPage, showObject, streamData, textRuns } = require('./support/pdf-readers');

const dpi = 288;
const run = (input, options = {}) => recognizePdf(input, { limits: { timeoutMs: 300_000 } }, options, new Cancellation());

const lines = ['Harbour lights', 'Northern channel'];
const words = lines.join(' ').split(' ');
const sortedWords = [...words].sort();
const text = `${lines.join('\n')}\n`;
const scan = scanOf(lines, { width: 480 });
const [width, height] = sizeOf(scan, dpi);
const paintScan = `q ${width} 0 0 ${height} 0 0 cm /Scan Do Q`;
const helvetica = '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>';

const prose = [
  'The light on the north pier will be dark until further',
  'notice while its lantern is repaired. A yellow buoy',
  'marks the edge of the channel during that time, and',
  'vessels longer than twenty metres should call the',
  'harbour office before they enter or leave the basin.',
];

function assertSamePixels(actual, expected) {
  assert.deepEqual([actual.width, actual.height], [expected.width, expected.height]);
  assert.ok(actual.pixels.equals(expected.pixels), 'the pixels differ');
}

/** The runs `[start, end)` of the indices below `count` that pass a test, joined over gaps below `gap`. */
function runsOf(count, passes, gap) {
  const runs = [];
  for (let index = 0; index < count; index++) {
    if (!passes(index)) continue;
    if (runs.length > 0 && index - runs.at(-1)[1] < gap) runs.at(-1)[1] = index + 1;
    else runs.push([index, index + 1]);
  }
  return runs;
}

/** Where the ink of each word lies, in pixels and in reading order. */
function inkOfWords(image) {
  const range = (start, end) => Array.from({ length: end - start }, (_, index) => start + index);
  const hasInk = (columns, rows) => rows.some((y) => columns.some((x) => image.pixels[y * image.width + x] < 128));
  return runsOf(image.height, (y) => hasInk(range(0, image.width), [y]), 4).flatMap(([top, bottom]) =>
    runsOf(image.width, (x) => hasInk([x], range(top, bottom)), 9).map(([left, right]) => ({
      left,
      right,
      baseline: range(top, bottom).findLast((y) => hasInk(range(left, right), [y])) + 1,
    })));
}

/** Drawn at `resolution`, the page shows each word of the text layer within 2 pixels of its ink. */
async function assertWordsLieOnInk(pdf, resolution = dpi) {
  for (const [index, runs] of (await textRuns(pdf)).entries()) {
    const ink = inkOfWords(renderPage(pdf, { dpi: resolution, page: index + 1 }));
    const placed = placedWords(pdf, index + 1);
    assert.deepEqual(placed.map((word) => word.text), words);
    assert.deepEqual(runs.flatMap((found) => found.text.split(' ')), words);
    for (const found of [...placed, ...runs]) {
      const expected = ink[words.indexOf(found.text.split(' ')[0])];
      for (const side of ['left', 'baseline', 'right'].filter((key) => key in found)) {
        const error = (found[side] * resolution) / 72 - expected[side];
        assert.ok(Math.abs(error) <= 2, `page ${index + 1}, ${side} of "${found.text}": ${error} pixels off`);
      }
    }
  }
}

for (const forceOcr of [false, true]) {
  test(`each word lies on its ink under every rotation, ${forceOcr ? 'on replaced' : 'on kept'} pages`, async () => {
    const [x, y] = [31, -17];
    const page = (rotation, across, up, matrix) => ({
      entries: `/Rotate ${rotation} /MediaBox [${x} ${y} ${x + across} ${y + up}]
        /CropBox [${x + 1} ${y + 2} ${x + across - 3} ${y + up - 4}]`,
      content: `q q ${matrix.join(' ')} cm /Scan Do Q 2 0 0 2 9 9 cm q`,
    });
    const input = buildPdf({
      objects: { 3: imageObject(scan) },
      inherited: '/Resources << /XObject << /Scan 3 0 R >> >>',
      pages: [
        page(0, width, height, [width, 0, 0, height, x, y]),
        page(90, height, width, [0, width, -height, 0, x + height, y]),
        page(180, width, height, [-width, 0, 0, -height, x + width, y + height]),
        page(-90, height, width, [0, -width, height, 0, x, y + width]),
      ],
    });
    const { pdf, ...rest } = await run(input, { forceOcr });
    assert.deepEqual(rest, { text: Array(4).fill(text).join('\f'), pages: 4 });
    await assertWordsLieOnInk(pdf);
    for (const number of [1, 2, 3, 4]) {
      const [before, after] = [input, pdf].map((file) => renderPage(file, { dpi, page: number }));
      assert.deepEqual([after.width, after.height, inkOfWords(after)], [before.width, before.height, inkOfWords(before)]);
    }
  });
}

test('a /Rotate written as a real number turns a replaced page as its integer does', async () => {
  const turned = (rotation) => buildPdf({
    objects: { 3: imageObject(scan) },
    inherited: `/MediaBox [0 0 ${height} ${width}] /Resources << /XObject << /Scan 3 0 R >> >>`,
    pages: [{ entries: `/Rotate ${rotation}`, content: `q 0 ${width} ${-height} 0 ${height} 0 cm /Scan Do Q` }],
  });
  const expected = await run(turned('90'), { forceOcr: true });
  for (const rotation of ['90.0', '9e1']) {
    const { pdf, ...rest } = await run(turned(rotation), { forceOcr: true });
    assert.deepEqual(rest, { text, pages: 1 });
    for (const key of ['MediaBox', 'Rotate']) {
      assert.equal(showObject(pdf, `pages/1/${key}`), showObject(expected.pdf, `pages/1/${key}`));
    }
    assertSamePixels(renderPage(pdf, { dpi }), renderPage(expected.pdf, { dpi }));
  }
  // A page that keeps its content keeps its /Rotate too, which must then be an integer.
  await assert.rejects(run(turned('90.0')), { message: 'object has wrong type; expected type Integer but found type Real' });
});

test('nodes of the page tree without /Type are taken for what they hold', async () => {
  const input = buildPdf({
    pages: [],
    objects: {
      2: `<< /Kids [5 0 R] /Count 1 /MediaBox [0 0 ${width} ${height}] /Resources << /XObject << /Scan 3 0 R >> >> >>`,
      3: imageObject(scan),
      5: '<< /Parent 2 0 R /Contents 6 0 R >>',
      6: stream('', paintScan),
    },
  });
  const { pdf, ...rest } = await run(input);
  assert.deepEqual(rest, { text, pages: 1 });
  assert.deepEqual(pageWords(pdf), sortedWords);
});

test('an image becomes a page of its physical size, through either function', async () => {
  const png = drawPage(lines, { width: 480 });
  const recognized = async (...config) => {
    const options = { dpi, config: ['tessedit_create_pdf 1', ...config] };
    return (await recognize(png, options, new Cancellation())).artifacts[0].data;
  };
  for (const pdf of [(await run(png, { imageDpi: dpi })).pdf, await recognized()]) {
    assertSamePixels(renderPage(pdf, { dpi }), scan);
    await assertWordsLieOnInk(pdf);
  }
  const textOnly = await recognized('textonly_pdf 1');
  assert.deepEqual(pageWords(textOnly), sortedWords);
  assert.ok(renderPage(textOnly, { dpi }).pixels.every((sample) => sample === 255));
});

test('an image on its side is shown upright, as its Exif orientation says', async () => {
  const { pdf, ...rest } = await run(grayPng(turnedAnticlockwise(scan), { orientation: 6 }), { imageDpi: dpi });
  assert.deepEqual(rest, { text, pages: 1 });
  assertSamePixels(renderPage(pdf, { dpi }), scan);
  await assertWordsLieOnInk(pdf);
});

test('an image is drawn at its own resolution, so that a pixel limit of its size passes', async () => {
  // At 300 dpi, 480 pixels are 115.2 points, which single precision makes a little more; and 213 are 51.12,
  // whose pixels, as read and multiplied, come out a rounding error above 213.
  const image = { width: 480, height: 213, pixels: Buffer.concat([scan.pixels, Buffer.alloc(480 * (213 - scan.height), 255)]) };
  const limits = { maxPixels: 480 * 213, timeoutMs: 300_000 };
  const { pdf, text: found } = await recognizePdf(grayPng(image), { limits }, { imageDpi: 300 }, new Cancellation());
  assert.equal(found, text);
  assertSamePixels(renderPage(pdf, { dpi: 300 }), image);
});

test('an image is drawn pixel for pixel at any density that its file gives', async () => {
  const png = (across, down = across) => ({
    file: grayPng({ width: 121, height: 83, pixels: Buffer.alloc(121 * 83, 255) }, { perMetre: [across, down] }),
    size: [121, 83],
  });
  const jpeg = (unit, density) => ({ file: grayJpeg({ width: 100, height: 90 }, { unit, density }), size: [100, 90] });
  // The image, the options, its dots per inch across and down, and the size of the page's picture.
  const cases = [
    [png(11811), {}, [299.9994, 299.9994], [121, 83]],
    [png(11800), {}, [299.72, 299.72], [121, 83]],
    [png(3937), {}, [99.9998, 99.9998], [121, 83]],
    // The engine wants square pixels: the rows are resampled to the density across.
    [png(11811, 3937), {}, [299.9994, 99.9998], [121, 249]],
    [png(3937, 11811), {}, [99.9998, 299.9994], [363, 83]],
    [png(11811), { imageDpi: 150 }, [150, 150], [121, 83]],
    // A finer raster is drawn at the resolution asked for: at 600 dpi, 121 pixels come out 242.0005.
    [png(11811), { oversample: 600 }, [299.9994, 299.9994], [243, 167]],
    [png(11811), { oversample: 300 }, [299.9994, 299.9994], [121, 83]],
    [jpeg('cm', 118), {}, [299.72, 299.72], [100, 90]],
    [jpeg('inch', 72), { imageDpi: 300 }, [300, 300], [100, 90]],
  ];
  for (const [{ file, size: [pixelsAcross, pixelsDown] }, options, [across, down], [width, height]] of cases) {
    const attempt = (maxPixels) => recognizePdf(file, { limits: { maxPixels, timeoutMs: 300_000 } },
      { forceOcr: true, ...options }, new Cancellation());
    const { pdf } = await attempt(width * height);
    const [, , pageWidth, pageHeight] = showObject(pdf, 'pages/1/MediaBox').slice(1, -1).split(' ').map(Number);
    const label = `${across} by ${down} dpi`;
    assert.ok(Math.abs(pageWidth / Math.fround((pixelsAcross * 72) / across) - 1) < 1e-6, label);
    assert.ok(Math.abs(pageHeight / Math.fround((pixelsDown * 72) / down) - 1) < 1e-6, label);
    const picture = (key) => Number(showObject(pdf, `pages/1/Resources/XObject/OCRPage/${key}`));
    assert.deepEqual([picture('Width'), picture('Height')], [width, height], label);
    const limit = width * height === pixelsAcross * pixelsDown ? 'OCR pixel limit exceeded' : 'PDF page pixel limit exceeded';
    await assert.rejects(attempt(width * height - 1), { message: limit }, label);
  }
});

test('the words of an image whose density is far from whole lie on their ink', async () => {
  // 3900 pixels a metre are 99.06 dpi: the engine is told 100.
  const { pdf, ...rest } = await run(grayPng(scan, { perMetre: [3900, 3900] }));
  assert.deepEqual(rest, { text, pages: 1 });
  await assertWordsLieOnInk(pdf, 3900 * 0.0254);
});

/** The same file, updated so that a cross-reference stream finds object 9 in an object stream. */
function withObjectStream(pdf, objectText) {
  const file = pdf.toString('latin1');
  const container = `10 0 obj\n${stream('/Type /ObjStm /N 1 /First 4', `9 0 ${objectText}`)}\nendobj\n`;
  const rows = Buffer.from([2, 0, 0, 0, 10, 0, 1, 0, 0, 0, 0, 0]);
  rows.writeUInt32BE(file.length, 7);
  const [, previous] = /startxref\n(\d+)/.exec(file);
  const table = stream(`/Type /XRef /W [1 4 1] /Index [9 2] /Size 200 /Root 1 0 R /Prev ${previous}`, rows);
  const end = `startxref\n${file.length + container.length}\n%%EOF\n`;
  return Buffer.from(`${file}${container}11 0 obj\n${table}\nendobj\n${end}`, 'latin1');
}

test('by default pages look as before and keep their JPEG data, with resources shared from an object stream', async () => {
  const jpeg = Buffer.from(
    '/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEB' +
    'AQEBAQEBAQH/wAALCAAIAAgBAREA/8QAFAABAAAAAAAAAAAAAAAAAAAAAv/EABoQAAAHAAAAAAAAAAAAAAAAAAABAhpWpdP/2gAIAQEAAD8A' +
    'LbhMDrzzH//Z', 'base64');
  const input = withObjectStream(buildPdf({
    objects: {
      3: imageObject(scan),
      4: stream('/Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode', jpeg),
    },
    inherited: `/MediaBox [0 0 ${width} ${height}] /Resources 9 0 R`,
    pages: [{ content: paintScan }, { content: `${paintScan} 4 0 0 4 0 0 cm Q /Photo Do` }],
  }), '<< /XObject << /Scan 3 0 R /Photo 4 0 R >> >>');

  const { pdf } = await run(input);
  assert.ok(pdf.includes(jpeg));
  assert.match(String(streamData(pdf, 'Root/Metadata')), /pdfaid:part\W+2/);
  assert.equal((await textRuns(pdf)).length, 2);
  for (const page of [1, 2]) {
    assertSamePixels(renderPage(pdf, { dpi, page }), renderPage(input, { dpi, page }));
    assert.deepEqual(pageWords(pdf, page), sortedWords);
  }
});

test('redoOcr, again and again, leaves each word once and all that is visible', async () => {
  const input = buildPdf({
    objects: {
      3: imageObject(scan),
      4: helvetica,
      5: stream('/Subtype /Form /BBox [0 0 200 200]', 'BT /F 9 Tf 60 60 Td (Stamped) Tj 3 Tr (stale) Tj ET'),
    },
    inherited: `/MediaBox [0 0 ${width} 80] /Resources << /XObject << /Scan 3 0 R /Stamp 5 0 R >> /Font << /F 4 0 R >> >>`,
    pages: [{
      content: `${paintScan} BT /F 9 Tf 9 60 Td (Visible) Tj ET /Stamp Do
        q 4 0 0 2 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /G ID \xc0\xe0 EI Q`,
    }],
  });
  let pdf = input;
  for (let round = 0; round < 3; round++) {
    ({ pdf } = await run(pdf, { redoOcr: true, outputType: 'pdf' }));
    assert.deepEqual(pageWords(pdf), [...words, 'Stamped', 'Visible'].sort());
    assertSamePixels(renderPage(pdf, { dpi }), renderPage(input, { dpi }));
  }
});

const mixedPages = buildPdf({
  objects: {
    3: imageObject(scan),
    4: helvetica,
    5: '<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (first) /Rect [0 0 0 0] >>',
    6: '<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (second) /Rect [0 0 0 0] >>',
  },
  catalog: '/AcroForm << /Fields [5 0 R 6 0 R] >> /StructTreeRoot << /K << /Type /OBJR /Obj 6 0 R >> >>',
  inherited: `/MediaBox [0 0 ${width} ${height}] /Resources << /XObject << /Scan 3 0 R >> /Font << /F 4 0 R >> >>`,
  pages: [
    { content: paintScan, entries: '/Annots [5 0 R]' },
    { content: 'BT /F 12 Tf 9 20 Td (Typed) Tj ET', entries: '/Annots [6 0 R] /Group << /S /Transparency >>' },
    { content: paintScan },
    { content: paintScan },
  ],
});

test('skipText and pages choose what is recognised, and the text notes the rest', async () => {
  const note = (pages) => `[OCR skipped on page(s) ${pages}]`;
  const result = await run(mixedPages, { skipText: true, pages: '4-9,1-2', outputType: 'pdf' });
  assert.equal(result.text, [text, note('2-3'), text].join('\f'));
  assert.deepEqual([1, 2, 3, 4].map((page) => pageWords(result.pdf, page)), [sortedWords, ['Typed'], [], sortedWords]);

  assert.deepEqual(await run(mixedPages, { forceOcr: true, pages: '2', outputType: 'none' }),
    { pdf: Buffer.alloc(0), text: [note('1'), 'Typed\n', note('3-4')].join('\f'), pages: 4 });
  await assert.rejects(run(result.pdf, { pages: '4' }),
    { message: 'Page 4 already contains text; use --skip-text, --force-ocr or --redo-ocr' });
});

test('the text alone is read from pages that a text layer could not be added to', async () => {
  for (const [entries, refusal] of [
    ['/Rotate 45 /Resources << /XObject << /Scan 3 0 R >> >>', 'Unsupported PDF page rotation'],
    ['/Resources << /XObject << /Scan 3 0 R >> /Font 7 >>', 'object has wrong type; expected type Dictionary but found type Integer'],
  ]) {
    const input = buildPdf({
      objects: { 3: imageObject(scan) },
      inherited: `/MediaBox [0 0 ${width} ${height}]`,
      pages: [{ content: paintScan, entries }],
    });
    assert.deepEqual(await run(input, { outputType: 'none' }), { pdf: Buffer.alloc(0), text, pages: 1 });
    await assert.rejects(run(input, { outputType: 'pdf' }), { message: refusal });
  }
});

test('forceOcr takes away the fields, fonts and structure of the pages that it replaces, and no others', async () => {
  const { pdf: partly } = await run(mixedPages, { forceOcr: true, pages: '1', outputType: 'pdf' });
  assert.equal(showObject(partly, 'Root/AcroForm/Fields/*/T'), '(second)');
  assert.equal(showObject(partly, 'Root/StructTreeRoot/K/Obj/T'), '(second)');
  assert.deepEqual(pageWords(partly, 2), ['Typed']);

  const { pdf: wholly } = await run(mixedPages, { forceOcr: true, outputType: 'pdfa-1' });
  assert.doesNotMatch(wholly.toString('latin1'), /AcroForm|Helvetica/);
});

test('every option that replaces a page takes away its structure and fields, and what they alone kept', async () => {
  const input = buildPdf({
    objects: {
      3: imageObject(scan),
      4: '<< /Type /StructTreeRoot /K [5 0 R 7 0 R] >>',
      5: '<< /Type /StructElem /S /Figure /P 4 0 R /Pg 100 0 R /K 0 >>',
      6: '<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /F 4 /A << /S /JavaScript /JS (app.alert) >> >>',
      7: '<< /Type /StructElem /S /Link /P 4 0 R /K << /Type /OBJR /Pg 100 0 R /Obj 6 0 R >> >>',
      8: '<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (old) /Rect [0 0 9 9] >>',
    },
    catalog: '/StructTreeRoot 4 0 R /MarkInfo << /Marked true >> /AcroForm << /Fields [8 0 R] >>',
    inherited: `/MediaBox [0 0 ${width} ${height}] /Resources << /XObject << /Scan 3 0 R >> >>`,
    pages: [{ content: `/Figure << /MCID 0 >> BDC ${paintScan} EMC`, entries: '/StructParents 0 /Annots [6 0 R 8 0 R]' }],
  });
  for (const option of ['forceOcr', 'deskew', 'cleanFinal', 'removeBackground']) {
    const { pdf } = await run(input, { [option]: true });
    assert.doesNotMatch(showObject(pdf, 'Root'), /StructTreeRoot|MarkInfo|AcroForm/, option);
    assert.ok(!pdf.includes('app.alert'), option);
  }
});

test('given information joins the old, and the stale XMP goes', async () => {
  const input = buildPdf({
    objects: { 3: '<< /Title (old) /Producer (scanner) >>', 4: stream('', '<old/>') },
    catalog: '/Metadata 4 0 R',
    trailer: '/Info 3 0 R',
    inherited: '/MediaBox [0 0 18 18]',
    pages: [{ content: '' }],
  });
  const { pdf } = await run(input, { title: 'a\u{1F600}', keywords: '', outputType: 'pdf' });
  assert.match(showObject(pdf, 'Info'), /<<\/Title<FEFF0061D83DDE00>\/Producer\(scanner\)\/Keywords(<FEFF>|\(\\376\\377\))>>/);
  assert.ok(!pdf.includes('<old/>'));
});

/** A page of prose that is turned anticlockwise about its middle, with further `entries` of the page. */
function turnedProse(degrees, entries = '') {
  const page = scanOf(prose);
  const [across, up] = sizeOf(page, dpi);
  const [cos, sin] = [Math.cos, Math.sin].map((of) => of((degrees * Math.PI) / 180).toFixed(6));
  const half = across / 2 + 5;
  return buildPdf({
    objects: { 3: imageObject(page) },
    inherited: `/MediaBox [${-half} ${-half} ${half} ${half}] /Resources << /XObject << /Scan 3 0 R >> >>`,
    pages: [{ entries, content: `${cos} ${sin} ${-sin} ${cos} 0 0 cm ${across} 0 0 ${up} ${-across / 2} ${-up / 2} cm /Scan Do` }],
  });
}

/** The angle in degrees along which the ink gathers best into lines. */
function skewOf(image) {
  const ink = [...image.pixels.keys()].filter((index) => image.pixels[index] < 128);
  const sharpness = (degrees) => {
    const rows = new Float64Array(2 * image.height);
    const slope = Math.tan((degrees * Math.PI) / 180);
    for (const index of ink) rows[Math.round(Math.floor(index / image.width) + (index % image.width) * slope)]++;
    return rows.reduce((sum, count) => sum + count * count, 0);
  };
  const angles = Array.from({ length: 161 }, (_, step) => step / 20 - 4);
  const scores = angles.map(sharpness);
  return angles[scores.indexOf(Math.max(...scores))];
}

test('rotatePages turns pages upright when it is confident enough', async () => {
  const baselines = (pdf) => inkOfWords(renderPage(pdf, { dpi })).map((word) => word.baseline);
  // A /Rotate written as a real number turns the page as its integer does, and the correction adds to it.
  for (const [degrees, forceOcr, entries] of [[180, false], [90, true], [0, false, '/Rotate 90.0']]) {
    const result = await run(turnedProse(degrees, entries), { rotatePages: true, rotatePagesThreshold: 2, forceOcr });
    assert.equal(result.text, `${prose.join('\n')}\n`);
    assert.deepEqual(baselines(result.pdf), baselines(turnedProse(0)));
  }
  const { pdf } = await run(turnedProse(180), { rotatePages: true, rotatePagesThreshold: 1000 });
  assert.equal(showObject(pdf, 'pages/1/Rotate'), 'null');
});

test('deskew straightens the visible page', async () => {
  for (const degrees of [3, -3]) {
    const input = turnedProse(degrees);
    assert.ok(Math.abs(skewOf(renderPage(input, { dpi })) - degrees) < 0.2);
    const result = await run(input, { deskew: true });
    assert.ok(Math.abs(skewOf(renderPage(result.pdf, { dpi }))) < 0.3);
    assert.equal(result.text, `${prose.join('\n')}\n`);
  }
});

test('clean leaves the visible page alone, while cleanFinal and removeBackground change it', async () => {
  const speck = 5 * scan.width + 5;
  const dirty = { ...scan, pixels: scan.pixels.map((sample, index) => (index === speck ? 0 : sample * 0.9)) };
  const speckAndPaper = async (options) => {
    const { pixels } = renderPage((await run(scannedPdf([dirty], dpi), options)).pdf, { dpi });
    return [pixels[speck] < 128, pixels[0] < 250];
  };
  assert.deepEqual(await speckAndPaper({ clean: true, forceOcr: true }), [true, true]);
  assert.deepEqual(await speckAndPaper({ cleanFinal: true }), [false, true]);
  assert.deepEqual(await speckAndPaper({ removeBackground: true }), [true, false]);
});

test('optimize 1 keeps every sample; 2 and 3 shrink further, but not at the cost of masks', async () => {
  let seed = 1;
  const noise = (range) => (seed = (seed * 48271) % 2147483647) % range;
  const colours = Buffer.from([...scan.pixels].flatMap((sample) => [0, 1, 2].map(() => sample * 0.9 + noise(12))));
  const mask = { ...scan, pixels: scan.pixels.map(() => 255 - noise(4)) };
  const input = buildPdf({
    objects: {
      3: stream(`/Subtype /Image /Width ${scan.width} /Height ${scan.height} /ColorSpace /DeviceRGB
        /BitsPerComponent 8 /SMask 4 0 R`, colours),
      4: imageObject(mask),
    },
    inherited: `/MediaBox [0 0 ${width} ${height}] /Resources << /XObject << /Scan 3 0 R >> >>`,
    pages: [{ content: paintScan }],
  });
  const image = 'pages/1/Resources/XObject/Scan';
  const sizes = [];
  for (const optimize of [0, 1, 2, 3]) {
    const { pdf } = await run(input, { optimize });
    assert.equal(streamData(pdf, image).equals(colours), optimize < 2);
    assert.ok(streamData(pdf, `${image}/SMask`).equals(mask.pixels));
    sizes.push(pdf.length);
  }
  assert.ok(sizes[0] > sizes[1] && sizes[1] > sizes[2] && sizes[2] >= sizes[3], String(sizes));
});
