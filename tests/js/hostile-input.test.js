// Whatever a document asks for, the call gives an answer in bounded memory. How soon is for bench/ to say.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { test } = require('node:test');
const { bombNames, runBomb } = require('./support/bombs');
const { buildPdf } = require('./support/pdf-files');

for (const name of bombNames) {
  test(`a document with ${name}`, { timeout: 120_000 }, async () => {
    const isPermitted = name.endsWith('permitted');
    for (const pdfOptions of [{ forceOcr: true }, { redoOcr: true }]) {
      const { error, peakBytes } = await runBomb(name, { timeoutMs: isPermitted ? 60_000 : 2000, pdfOptions });
      assert.ok(peakBytes < 1e9, `${peakBytes} bytes`);
      if (isPermitted) assert.equal(error, null);
    }
  });
}

test('running out of memory on a worker rejects the promise', () => {
  const script = `
    const { Cancellation, recognizePdf } = require(${JSON.stringify(require.resolve('../..'))});
    recognizePdf(require('node:fs').readFileSync(0), { limits: { maxPixels: 2e9 } }, {}, new Cancellation())
      .catch(({ code }) => console.log(code));`;
  const output = execFileSync('prlimit', ['--data=1000000000', process.execPath, '-e', script],
    { input: buildPdf({ inherited: '/MediaBox [0 0 5000 5000]', pages: [{ content: '' }] }), encoding: 'utf8' });
  assert.equal(output, 'GenericFailure\n');
});
