// recognize beside another way to run the same model from Node, beside itself, and what loading the module costs.
'use strict';

const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { createWorker } = require('tesseract.js');
const { Cancellation, recognize } = require('..');
const { drawPage } = require('../tests/js/support/pages');
const { benchmarkPage, dpi, report } = require('./support/page');

/** Times both in turn, and compares the best round of each. */
async function ratioOf(ours, reference, rounds) {
  const best = [Infinity, Infinity];
  for (let round = 0; round < rounds; round++) {
    for (const [index, work] of [ours, reference].entries()) {
      const start = performance.now();
      await work();
      best[index] = Math.min(best[index], performance.now() - start);
    }
  }
  return best[0] / best[1];
}

async function main() {
  const recognizing = (image) => () => recognize(image, { dpi, psm: 3, limits: { timeoutMs: 600_000 } }, new Cancellation());
  const page = benchmarkPage();
  const once = recognizing(page);

  const installed = execFileSync('dpkg', ['--listfiles', 'tesseract-ocr-eng'], { encoding: 'utf8' });
  const langPath = path.dirname(/^.*\/eng\.traineddata$/m.exec(installed)[0]);
  const worker = await createWorker('eng', 1, { langPath, gzip: false, cacheMethod: 'none' });
  await worker.setParameters({ tessedit_pageseg_mode: '3', user_defined_dpi: String(dpi) });
  const theirs = () => worker.recognize(page, {}, { text: true, tsv: true, hocr: true });
  report('recognize, dense 300-dpi page', 'tesseract.js 7, warm', await ratioOf(once, theirs, 4), 1 / 1.5);
  await worker.terminate();

  // The blank back of a duplex scan is analysed once, and found empty.
  const a4 = { width: 2480, height: 3508 };
  const blank = recognizing(drawPage([], a4));
  const oneLine = recognizing(drawPage(['The other side of this sheet is blank, as many are.'], a4));
  report('recognize, blank A4 page at 300 dpi', 'the same page with one line', await ratioOf(blank, oneLine, 5), 1);

  report('four recognize calls at once', 'one call', await ratioOf(() => Promise.all([1, 2, 3, 4].map(once)), once, 3), 1.25);

  const start = (script) => () => execFileSync(process.execPath, ['-e', script]);
  const load = start(`require(${JSON.stringify(require.resolve('..'))})`);
  report('loading the module', 'starting an empty Node process', await ratioOf(load, start('0'), 20), 1.5);
}

main();
