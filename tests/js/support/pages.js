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

/**
 * A PNG file of gray pixels `{ width, height, pixels }`, with an eXIf chunk when `orientation` is given, and a
 * pHYs chunk when `perMetre`, the pixels in a metre across and down, is.
 */
function grayPng({ width, height, pixels }, { orientation, perMetre } = {}) {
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
  const density = Buffer.alloc(9, 1);
  if (perMetre) perMetre.forEach((count, index) => density.writeUInt32BE(count, 4 * index));
  const rows = Buffer.concat(Array.from({ length: height }, (_, y) => [Buffer.of(0), pixels.subarray(y * width, (y + 1) * width)]).flat());
  return Buffer.concat([
    Buffer.from('\x89PNG\r\n\x1A\n', 'latin1'),
    chunk('IHDR', header),
    ...(orientation === undefined ? [] : [chunk('eXIf', exifOrientation(orientation))]),
    ...(perMetre === undefined ? [] : [chunk('pHYs', density)]),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/**
 * A baseline JPEG file of `width` by `height` mid-gray pixels, whose JFIF header gives `density` dots per
 * `unit`, "inch" or "cm". Each block codes a DC difference of 0 and an end of block, one bit apiece.
 */
function grayJpeg({ width, height }, { unit, density }) {
  const segment = (marker, ...fields) => {
    const data = Buffer.concat(fields.map((field) => Buffer.from(field)));
    const header = Buffer.of(0xff, marker, 0, 0);
    header.writeUInt16BE(data.length + 2, 2);
    return Buffer.concat([header, data]);
  };
  const pair = (value) => [value >> 8, value & 0xff];
  const oneCode = (tableClass) => [tableClass << 4, 1, ...Array(15).fill(0), 0];
  const blocks = Math.ceil(width / 8) * Math.ceil(height / 8);
  const scan = Buffer.alloc(Math.ceil(blocks / 4));
  if (blocks % 4 !== 0) scan[scan.length - 1] = 0xff >> (2 * (blocks % 4));
  return Buffer.concat([
    Buffer.of(0xff, 0xd8),
    segment(0xe0, 'JFIF\0', [1, 2, { inch: 1, cm: 2 }[unit], ...pair(density), ...pair(density), 0, 0]),
    segment(0xdb, [0, ...Array(64).fill(1)]),
    segment(0xc0, [8, ...pair(height), ...pair(width), 1, 1, 0x11, 0]),
    segment(0xc4, oneCode(0)),
    segment(0xc4, oneCode(1)),
    segment(0xda, [1, 1, 0, 0, 63, 0]),
    scan,
    Buffer.of(0xff, 0xd9),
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

module.exports = { drawPage, exifOrientation, grayJpeg, grayPng, noiseSamples, turnedAnticlockwise };
