// Pages of text to recognise, drawn by an independent renderer.
'use strict';

const { execFileSync } = require('node:child_process');

/** Black lines on white, as a PNG file. `lines` are XML character data. */
function drawPage(lines, { width = 1000, fontSize = 42 } = {}) {
  const lineHeight = Math.round(fontSize * 1.25);
  const texts = lines.map((line, i) => `<text x="${fontSize}" y="${(i + 1.75) * lineHeight}">${line}</text>`);
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${(lines.length + 2) * lineHeight}">
    <g font-family="Liberation Serif" font-size="${fontSize}">${texts.join('')}</g></svg>`;
  return execFileSync('rsvg-convert', ['--background-color=white'], { input: svg, maxBuffer: 1 << 26 });
}

module.exports = { drawPage };
