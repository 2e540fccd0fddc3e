// Draws docs/words.png, the README's picture: the top of the sample page with a box around each recognised word.
'use strict';

const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { Cancellation, recognize } = require('..');

async function main() {
  const scan = execFileSync('rsvg-convert', ['--background-color=white', path.join(__dirname, '../examples/sample-page.svg')]);
  const { tsv, width } = await recognize(scan, {}, new Cancellation());
  const words = tsv.split('\n').map((row) => row.split('\t')).filter(([level]) => level === '5').map((row) => row.slice(6, 10).map(Number));
  const height = Math.max(...words.map(([, y, , h]) => y + h)) + Math.min(...words.map(([, y]) => y));
  const boxes = words.map(([x, y, w, h]) => `<rect x="${x - 3}" y="${y - 3}" width="${w + 6}" height="${h + 6}"/>`);
  execFileSync('rsvg-convert', ['--width=900', '--output', path.join(__dirname, '../docs/words.png')], {
    input: `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}">
      <image href="data:image/png;base64,${scan.toString('base64')}"/>
      <g fill="#1e6fd9" fill-opacity="0.12" stroke="#1e6fd9" stroke-width="2">${boxes.join('')}</g></svg>`,
  });
}

main();
