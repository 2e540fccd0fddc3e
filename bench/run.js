// Runs every program of build/bench and every bench/*.bench.js, one at a time, and prints one table.
// Each of them prints its rows as lines of JSON: see support/ratio.h. Arguments choose benchmarks by name;
// one that ends in .png is a 300-dpi page for the JavaScript benchmarks to use in place of their own.
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const filesOf = (folder) => fs.readdirSync(folder).sort().map((name) => path.join(folder, name));

function isProgram(file) {
  const stat = fs.statSync(file);
  return stat.isFile() && (stat.mode & fs.constants.S_IXUSR) !== 0;
}

function run(file) {
  console.error(`Running ${path.basename(file)}`);
  const [command, ...args] = file.endsWith('.js') ? [process.execPath, file] : [file];
  const { status, stdout } = spawnSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  if (status !== 0) {
    console.error(`${path.basename(file)} failed`);
    process.exitCode = 1;
  }
  return (stdout ?? '').split('\n').filter((line) => line.startsWith('{')).map((line) => JSON.parse(line));
}

function printTable(rows) {
  const lines = [
    ['Work', 'Against', 'Ratio', 'At most', ''],
    ...rows.map(({ work, against, ratio, atMost }) =>
      [work, against, ratio.toFixed(2), atMost.toFixed(2), ratio <= atMost ? 'ok' : 'MISSED']),
  ];
  const widths = lines[0].map((_, column) => Math.max(...lines.map((line) => line[column].length)));
  for (const line of lines) console.log(line.map((cell, column) => cell.padEnd(widths[column])).join('  ').trimEnd());
}

const page = process.argv.slice(2).find((argument) => argument.endsWith('.png'));
if (page) process.env.VEXA_BENCH_PAGE = path.resolve(process.env.INIT_CWD ?? '', page);

const names = process.argv.slice(2).filter((argument) => argument !== page);
const benchmarks = [
  ...filesOf(path.join(__dirname, '..', 'build', 'bench')).filter(isProgram),
  ...filesOf(__dirname).filter((file) => file.endsWith('.bench.js')),
].filter((file) => names.length === 0 || names.some((name) => path.basename(file).includes(name)));
printTable(benchmarks.flatMap(run));
