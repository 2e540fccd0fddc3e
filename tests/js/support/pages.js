// Pages of text to recognise, drawn by an independent renderer, and pictures of noise.
'use strict';

const { execFileSync } = require('node:child_process');
const { randomBytes } = require('node:crypto');
const { crc32, deflateSync } = require('node:zlib');

/** Black lines on white, as a PNG file. `lines` are XML character data. By default the page is as tall as they need. */
function drawPage(lines, { width = 1000, fontSize = 42, height } = {}) {
  const lineHeight = Math.round(fontSize * 1.25);
  const texts = lines.map((line, i) => `<text x="${fontSize}" y="${(i + 1.75) * lineHeight}">${line}</text>`);
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height ?? (lines.length + 2) * lineHeight}">
    <g font-family="Liberation Serif" font-size="${fontSize}">${texts.join('')}</g></svg>`;
  return execFileSync('rsvg-convert', ['--background-color=white'], { input: svg, maxBuffer: 1 << 26 });
}

/** Exif data that holds nothing but an orientation, 1 to 8 (CIPA DC-008, tag 0x0112). */
function exifOrientation(orientation) {
  const data = Buffer.from('MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0', 'latin1');
  data.writeUInt16BE(orientation, 18);
  return data;
}

/** A PNG file of gray pixels `{ width, height, pixels }`, with an eXIf chunk when `orientation` is given. */
function grayPng({ width, height, pixels }, { orientation } = {}) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const check = Buffer.alloc(4);
    check.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, check]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 0, 0, 0, 0], 8);
  const rows = Buffer.concat(Array.from({ length: height }, (_, y) => [Buffer.of(0), pixels.subarray(y * width, (y + 1) * width)]).flat());
  return Buffer.concat([
    Buffer.from('\x89PNG\r\n\x1A\n', 'latin1'),
    chunk('IHDR', header),
    ...(orientation === undefined ? [] : [chunk('eXIf', exifOrientation(orientation))]),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** Gray pixels turned a quarter anticlockwise: what a camera on its side stores, with orientation 6. */
function turnedAnticlockwise({ width, height, pixels }) {
  const turned = Buffer.alloc(pixels.length);
  for (let y = 0; y < width; y++) {
    for (let x = 0; x < height; x++) turned[y * height + x] = pixels[x * width + width - 1 - y];
  }
  return { width: height, height: width, pixels: turned };
}

/** Bytes that are each 0, 127 or 254 at random: as samples, slow to compress well. */
const noiseSamples = (size) => randomBytes(size).map((byte) => 127 * (byte % 3));

module.exports = { drawPage, exifOrientation, grayPng, noiseSamples, turnedAnticlockwise };
