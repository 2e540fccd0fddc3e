// The README's examples, run as they stand.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { drawPage } = require('./support/pages');
const { scanOf, scannedPdf } = require('./support/pdf-files');
const { pageWords } = require('./support/pdf-readers');

const root = path.join(__dirname, '../..');

test('the examples for an image and for a PDF work in a project that has the package', (t) => {
  const project = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-ocr-'));
  t.after(() => fs.rmSync(project, { recursive: true }));
  fs.mkdirSync(path.join(project, 'node_modules'));
  fs.symlinkSync(root, path.join(project, 'node_modules/vexa-ocr'));
  fs.writeFileSync(path.join(project, 'scan.png'), drawPage(['Harbour lights']));
  fs.writeFileSync(path.join(project, 'scan.pdf'), scannedPdf([scanOf(['Northern channel'])], 300));

  const [image, pdf] = [...fs.readFileSync(path.join(root, 'README.md'), 'utf8').matchAll(/```js\n([^`]*)```/g)].map((match) => match[1]);
  const run = (input) => execFileSync(process.execPath, ['--input-type=module'], { cwd: project, input, encoding: 'utf8' });
  assert.match(run(image), /^Harbour lights/);
  assert.match(run(pdf), /Northern channel/);
  assert.deepEqual(pageWords(fs.readFileSync(path.join(project, 'searchable.pdf'))), ['Northern', 'channel']);
});
