'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const { randomBytes } = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { Cancellation, recognize } = require('../..');
const { drawPage, grayPng, turnedAnticlockwise } = require('./support/pages');
const { renderPage } = require('./support/pdf-readers');

const sentence = 'The quick brown fox jumps over the lazy dog.';
const page = drawPage([sentence]);
const run = (input, options = {}) => recognize(input, options, new Cancellation());
const failure = (message) => ({ message, code: 'GenericFailure' });

// Left alone, each of the two takes many seconds of processor time, which a busy machine does not inflate.
const longPage = () => drawPage(Array(60).fill(`${sentence} `.repeat(6)), { width: 2200, fontSize: 18 });
function noisePage() {
  const side = 4000;
  return Buffer.concat([Buffer.from(`P5 ${side} ${side} 255\n`), randomBytes(side * side).map((v) => (v < 51 ? 0 : 255))]);
}

function processorSeconds() {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1e6;
}

function runScript(body, options = {}) {
  const prelude = `const root = ${JSON.stringify(path.join(__dirname, '../..'))};
    const { Cancellation, recognize } = require(root);
    const page = require('node:fs').readFileSync(0);`;
  const { status, stdout, stderr } = spawnSync(process.execPath, ['-e', prelude + body], { input: page, encoding: 'utf8', ...options });
  return { status, stdout, stderr };
}

test('the result has its fields in order, and the input may be reused at once', async () => {
  const input = Buffer.from(page);
  const promise = run(input);
  input.fill(0);
  const result = await promise;
  assert.deepEqual(Object.keys(result), ['text', 'tsv', 'hocr', 'width', 'height', 'confidence', 'artifacts', 'diagnostics']);
  assert.equal(result.text, `${sentence}\n`);
  assert.deepEqual([result.width, result.height], [1000, 159]);
  assert.deepEqual(result.artifacts, [{ extension: 'txt', data: Buffer.from(result.text) }]);
  assert.deepEqual((await run(Buffer.from('P1 1 1 0'))).artifacts, [{ extension: 'txt', data: Buffer.alloc(0) }]);
});

test('each limit passes at its exact value and fails one below', async () => {
  const config = ['tessedit_create_hocr 1', 'tessedit_write_images 1'];
  const paragraph = drawPage(Array(4).fill(sentence));
  const outputBytes = ({ text, tsv, hocr, diagnostics, artifacts }) =>
    [text, tsv, hocr, diagnostics, ...artifacts.map(({ data }) => data)].reduce((sum, part) => sum + Buffer.byteLength(part), 0);
  const cases = [
    [[page, page], {}, 'maxInputBytes', 2 * page.length, 'input byte'],
    [[page, page], {}, 'maxPixels', 2 * 1000 * 159, 'pixel'],
    [page, {}, 'maxModelBytes', 4113088, 'model byte'],
    [paragraph, { psm: 0 }, 'maxModelBytes', 10562874, 'model byte'],
    [[page, page], { config }, 'maxOutputBytes', outputBytes(await run([page, page], { config })), 'output byte'],
    [paragraph, { psm: 0 }, 'maxOutputBytes', outputBytes(await run(paragraph, { psm: 0 })), 'output byte'],
    [paragraph, { psm: 2 }, 'maxOutputBytes', outputBytes(await run(paragraph, { psm: 2 })), 'output byte'],
  ];
  await Promise.all(cases.map(async ([input, options, limit, exact, name]) => {
    const limitedTo = async (value) => run(input, { ...options, limits: { [limit]: value } });
    await limitedTo(exact);
    await assert.rejects(limitedTo(exact - 1), failure(`OCR ${name} limit exceeded`));
  }));
});

test('a photo taken on its side is read as its Exif orientation shows it', async () => {
  const upright = renderPage(page, { dpi: 96, extension: 'png' });
  const options = { config: ['tessedit_create_hocr 1', 'tessedit_write_images 1'] };
  const expected = await run(grayPng(upright), options);
  assert.equal(expected.text, `${sentence}\n`);
  for (const input of [grayPng(turnedAnticlockwise(upright), { orientation: 6 }), grayPng(upright, { orientation: 1 })]) {
    assert.deepEqual(await run(input, options), expected);
  }
});

test('a cancel in the middle of a page rejects promptly while timers keep firing', async () => {
  const cancellation = new Cancellation();
  const promise = recognize(longPage(), { limits: { timeoutMs: 600_000 } }, cancellation);
  const cancelAt = processorSeconds() + 1.5;
  const timer = setInterval(() => processorSeconds() >= cancelAt && cancellation.cancel(), 10);
  await assert.rejects(promise.finally(() => clearInterval(timer)), failure('OCR cancelled'));
  assert.ok(processorSeconds() < cancelAt + 1.5);
  await assert.rejects(recognize(page, {}, cancellation), failure('OCR cancelled'));
});

test('the deadline also ends layout analysis', async () => {
  const promise = run(noisePage(), { limits: { timeoutMs: 1000 } });
  const start = processorSeconds();
  await assert.rejects(promise, failure('OCR recognition exceeded its deadline'));
  assert.ok(processorSeconds() < start + 4);
});

test('eight calls at once keep their own settings', async () => {
  const digits = drawPage(['1 2 3 4 5 6 7 8']);
  await Promise.all([...'12345678'].map(async (digit) => {
    const { text } = await run(digits, { psm: 7, config: [`tessedit_char_whitelist ${digit}`] });
    assert.match(text, new RegExp(`^\\s*(${digit}\\s*)+$`));
  }));
});

test('terminating workers with calls in flight leaves the process alive', () => {
  const outcome = runScript(`
    const { Worker } = require('node:worker_threads');
    const { once } = require('node:events');
    const code = \`const { parentPort, workerData } = require('node:worker_threads');
      const { Cancellation, recognize } = require(workerData.root);
      for (const input of [workerData.page, new Uint8Array(1), workerData.page]) {
        recognize(input, {}, new Cancellation()).catch(() => {});
      }
      parentPort.postMessage('queued');\`;
    (async () => {
      for (let i = 0; i < 3; i++) {
        const worker = new Worker(code, { eval: true, workerData: { root, page } });
        await once(worker, 'message');
        await worker.terminate();
      }
      process.stdout.write((await recognize(page, {}, new Cancellation())).text);
    })();`);
  assert.deepEqual(outcome, { status: 0, stdout: `${sentence}\n`, stderr: '' });
});

test("the host's streams, variables and working directory are left alone", (t) => {
  const cwd = fs.mkdtempSync(path.join(os.tmpdir(), 'vexa-'));
  t.after(() => fs.rmSync(cwd, { recursive: true }));
  fs.writeFileSync(path.join(cwd, 'image.uzn'), '0 0 10 10 Text\n'); // The stock engine would read only this zone.
  const outcome = runScript(`
    const run = (input, options) => recognize(input, options, new Cancellation());
    Promise.allSettled([run(page, { dpi: 5 }), run(page, { oem: 0 }), run(page, { psm: 0 }), run(page.subarray(0, 99), {})])
      .then(() => run([page, page], { psm: 6, config: ['tessedit_create_alto 1'] }))
      .then(({ text }) => process.stdout.write(text));`,
  { cwd, env: { DOTPRODUCT: 'nonsense', TESSDATA_PREFIX: '/nowhere' } });
  assert.deepEqual(outcome, { status: 0, stdout: `${sentence}\n\f${sentence}\n`, stderr: '' });
});
