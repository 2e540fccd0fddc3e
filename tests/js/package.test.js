'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const path = require('node:path');
const { test } = require('node:test');

const root = path.join(__dirname, '../..');
const binary = path.join(root, 'build/vexa_ocr.node');
const output = (command, ...args) => execFileSync(command, args, { encoding: 'utf8' });

test('require and import give the six functions and the class', async () => {
  const names = ['Cancellation', 'imageList', 'modelSublanguages', 'parseOcrmypdf', 'parseTesseract', 'recognize', 'recognizePdf'];
  const imported = await import('../../index.js');
  assert.deepEqual(Object.keys(require(root)).sort(), names);
  assert.deepEqual(Object.keys(require(binary)).sort(), names);
  assert.deepEqual(Object.keys(imported).filter((name) => typeof imported[name] === 'function'), names);
});

test('the binary exports one symbol, brings its own zlib, and links no OpenMP, HTTP or archive library', () => {
  assert.equal(output('nm', '--dynamic', '--defined-only', '--just-symbols', binary), 'napi_register_module_v1\n');
  assert.doesNotMatch(output('nm', '--dynamic', '--undefined-only', binary), /\b(inflate|deflate|crc32|adler32)/);
  assert.doesNotMatch(output('ldd', binary), /libg?omp|libcurl|libarchive/);
});

test('the type declarations accept and refuse what they should', () => {
  const compiler = require.resolve('typescript/bin/tsc');
  const options = ['--noEmit', '--strict', '--module', 'node16', '--lib', 'es2022', '--types', 'node'];
  const { status, stdout } = spawnSync(process.execPath, [compiler, ...options, path.join(__dirname, 'types.mts')], {
    cwd: root, encoding: 'utf8',
  });
  assert.equal(status, 0, stdout);
});
