// Makes scanned PDF files from the text of their objects.
'use strict';

const { deflateSync } = require('node:zlib');
const { renderPage } = require('./pdf-readers');
const { drawPage } = require('./pages');

/** A stream object. `entries` are those of its dictionary but for /Length. */
function stream(entries, data) {
  const bytes = Buffer.from(data, 'latin1').toString('latin1');
  return `<< ${entries} /Length ${bytes.length} >>\nstream\n${bytes}\nendstream`;
}

/** An 8-bit gray image XObject. */
function imageObject({ width, height, pixels }, entries = '') {
  return stream(`/Type /XObject /Subtype /Image /Width ${width} /Height ${height} /ColorSpace /DeviceGray
    /BitsPerComponent 8 /Filter /FlateDecode ${entries}`, deflateSync(pixels, { level: 1 }));
}

/** The gray pixels of a page of text. */
const scanOf = (lines, options) => renderPage(drawPage(lines, options), { dpi: 96, extension: 'png' });

/**
 * A file of `pages`, each `{ content, entries }`. `objects` maps numbers to their text; each page takes two, from
 * 100 on. `inherited` are entries of the page tree's root.
 */
function buildPdf({ pages, objects = {}, inherited = '', catalog = '', trailer = '' }) {
  const numberOf = (index) => 100 + 2 * index;
  const kids = pages.map((_, index) => `${numberOf(index)} 0 R`).join(' ');
  const all = {
    1: `<< /Type /Catalog /Pages 2 0 R ${catalog} >>`,
    2: `<< /Type /Pages /Count ${pages.length} /Kids [${kids}] ${inherited} >>`,
    ...objects,
  };
  pages.forEach(({ content, entries = '' }, index) => {
    all[numberOf(index)] = `<< /Type /Page /Parent 2 0 R /Contents ${numberOf(index) + 1} 0 R ${entries} >>`;
    all[numberOf(index) + 1] = stream('', content);
  });

  let file = '%PDF-1.7\n';
  let table = 'xref\n0 1\n0000000000 65535 f \n';
  for (const [number, text] of Object.entries(all)) {
    table += `${number} 1\n${String(file.length).padStart(10, '0')} 00000 n \n`;
    file += `${number} 0 obj\n${text}\nendobj\n`;
  }
  const end = `trailer\n<< /Size ${Number(Object.keys(all).at(-1)) + 1} /Root 1 0 R ${trailer} >>\nstartxref\n${file.length}\n%%EOF\n`;
  return Buffer.from(file + table + end, 'latin1');
}

/** The size in points of a scan at a resolution. */
const sizeOf = ({ width, height }, dpi) => [(width * 72) / dpi, (height * 72) / dpi];

/** A file with one page for each scan. */
function scannedPdf(scans, dpi) {
  const firstImage = 100 + 2 * scans.length;
  return buildPdf({
    objects: Object.fromEntries(scans.map((scan, index) => [firstImage + index, imageObject(scan)])),
    pages: scans.map((scan, index) => {
      const [width, height] = sizeOf(scan, dpi);
      return {
        content: `${width} 0 0 ${height} 0 0 cm /Scan Do`,
        entries: `/MediaBox [0 0 ${width} ${height}] /Resources << /XObject << /Scan ${firstImage + index} 0 R >> >>`,
      };
    }),
  });
}

module.exports = { buildPdf, imageObject, scanOf, scannedPdf, sizeOf, stream };
