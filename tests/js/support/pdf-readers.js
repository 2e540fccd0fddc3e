// What two independent readers, mutool and pdfjs-dist, make of a file.
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

/** The output of `mutool ...before FILE ...after`, which must have nothing to repair or to complain about. */
function mutool(bytes, before, after = [], extension = 'pdf') {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-ocr-'));
  try {
    const file = path.join(folder, `file.${extension}`);
    fs.writeFileSync(file, bytes);
    const { status, stdout, stderr } = spawnSync('mutool', [...before, file, ...after], { maxBuffer: 1 << 28 });
    assert.equal(String(stderr).replace('warning: ICC support is not available\n', ''), '');
    assert.equal(status, 0);
    return stdout;
  } finally {
    fs.rmSync(folder, { recursive: true });
  }
}

/** A page as it is displayed, in gray: `{ width, height, pixels }`. */
function renderPage(bytes, { dpi, page = 1, extension }) {
  const file = mutool(bytes, ['draw', '-q', '-F', 'pgm', '-r', dpi, '-o', '-'], [page], extension);
  const [header, width, height] = /^P5\s(\d+) (\d+)\s255\s/.exec(file.toString('latin1', 0, 40));
  return { width: Number(width), height: Number(height), pixels: file.subarray(header.length) };
}

/** The words of a page, in sorted order. */
function pageWords(pdf, page = 1) {
  return String(mutool(pdf, ['draw', '-q', '-F', 'txt', '-o', '-'], [page])).split(/\s+/).filter(Boolean).sort();
}

/** The words of a page as `{ text, left, baseline, right }`, in points from the top left of the display. */
function placedWords(pdf, page = 1) {
  const xml = String(mutool(pdf, ['draw', '-q', '-F', 'stext', '-o', '-'], [page]));
  const words = [];
  let word = null;
  for (const [, quad, x, y, character] of xml.matchAll(/<char quad="(.*?)" x="(.*?)" y="(.*?)".*? c="(.*?)"/g)) {
    if (character === ' ') {
      word = null;
      continue;
    }
    if (!word) words.push((word = { text: '', left: Number(x), baseline: Number(y) }));
    word.text += character;
    word.right = Number(quad.split(' ')[2]);
  }
  return words;
}

/** The object at a path such as "pages/1/Resources" on one line, or the decoded data of a stream. */
const showObject = (pdf, objectPath) => String(mutool(pdf, ['show', '-g'], [objectPath])).trim();
const streamData = (pdf, objectPath) => mutool(pdf, ['show', '-b'], [objectPath]);

/** For each page, pdfjs-dist's runs of text as `{ text, left, baseline }`. It must print no warning. */
async function textRuns(pdf) {
  const { getDocument } = await import('pdfjs-dist/legacy/build/pdf.mjs');
  const standardFontDataUrl = path.join(require.resolve('pdfjs-dist/package.json'), '../standard_fonts/');
  const warnings = [];
  const { log } = console;
  console.log = (line) => warnings.push(line);
  try {
    const document = await getDocument({ data: new Uint8Array(pdf), stopAtErrors: true, standardFontDataUrl }).promise;
    const pages = [];
    for (let number = 1; number <= document.numPages; number++) {
      const page = await document.getPage(number);
      const viewport = page.getViewport({ scale: 1 });
      const { items } = await page.getTextContent();
      pages.push(items.filter(({ str }) => str.trim()).map(({ str, transform }) => {
        const [left, baseline] = viewport.convertToViewportPoint(transform[4], transform[5]);
        return { text: str.trim(), left, baseline };
      }));
    }
    await document.destroy();
    assert.deepEqual(warnings, []);
    return pages;
  } finally {
    console.log = log;
  }
}

module.exports = { mutool, pageWords, placedWords, renderPage, showObject, streamData, textRuns };
