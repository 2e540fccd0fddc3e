'use strict';

const native = require('./build/vexa_ocr.node');

// Spelled out, so that `import` finds the names too.
exports.recognize = native.recognize;
exports.imageList = native.imageList;
exports.recognizePdf = native.recognizePdf;
exports.parseOcrmypdf = native.parseOcrmypdf;
exports.parseTesseract = native.parseTesseract;
exports.modelSublanguages = native.modelSublanguages;
exports.Cancellation = native.Cancellation;
