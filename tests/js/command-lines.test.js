'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { parseOcrmypdf, parseTesseract } = require('../..');

const ocrmypdf = (line) => parseOcrmypdf(line.split(' '));
const tesseract = (line) => parseTesseract(line.split(' '));
const assertEntries = (actual, expected) => assert.deepEqual(Object.entries(actual), Object.entries(expected));

const ocrmypdfDefaults = {
  input: 'a', language: 'eng', psm: 3, oem: 3, configFiles: [], oversample: 0, forceOcr: false, deskew: false,
  redoOcr: false, rotatePages: false, rotatePagesThreshold: 15, clean: false, cleanFinal: false,
  removeBackground: false, optimize: 1, jpegQuality: 0, pngQuality: 0, jbig2Lossy: false, jbig2PageGroupSize: 0,
  jbig2Threshold: Math.fround(0.85), outputType: 'pdfa', skipText: false, verbose: 0, output: 'b',
};

test('ocrmypdf: options', () => {
  const cases = {
    'a b -q -j 256 --mode default --pdf-renderer=sandwich --no-progress-bar --use-threads': {},
    '-l eng+deu --language=deu+fra --tessdata-dir /m a b': { language: 'eng+deu+fra', modelPath: '/m/eng.traineddata' },
    'a b -f -d -r --clean-final --remove-background':
      { forceOcr: true, deskew: true, rotatePages: true, clean: true, cleanFinal: true, removeBackground: true },
    'a b --mode redo -c': { redoOcr: true, clean: true },
    'a b -s --tesseract-config x --tesseract-config -y': { skipText: true, configFiles: ['x', '-y'] },
    'a b --tesseract-pagesegmode 13 --tesseract-oem 1 --oversample 5000': { psm: 13, oem: 1, oversample: 5000 },
    'a b -O +2 --jpg-quality 70 --png-quality 60 --output-type none': { optimize: 2, jpegQuality: 70, pngQuality: 60, outputType: 'none' },
    'a b -O 0 --jbig2-lossy --jbig2-threshold .5 --jbig2-page-group-size 10000 --rotate-pages-threshold -0':
      { optimize: 0, jbig2Lossy: true, jbig2Threshold: 0.5, jbig2PageGroupSize: 10000, rotatePagesThreshold: -0 },
    '--keywords k --subject s --author -- --title=x=y --sidecar= --pages 1,3-5 --image-dpi 1 a b':
      { imageDpi: 1, pages: '1,3-5', sidecar: 'b.txt', title: 'x=y', author: '--', subject: 's', keywords: 'k' },
    'a b --sidecar --deskew -v': { deskew: true, verbose: 1, sidecar: 'b.txt' },
    '- b --sidecar - -v 2': { input: '-', verbose: 2, sidecar: '-' },
    '-- -h --version': { input: '-h', output: '--version' },
  };
  for (const [line, changes] of Object.entries(cases)) assertEntries(ocrmypdf(line), { ...ocrmypdfDefaults, ...changes });

  const piped = ocrmypdf('a - --sidecar');
  assert.deepEqual(['output' in piped, piped.sidecar], [false, '-.txt']);
});

test('ocrmypdf: usage errors', () => {
  const cases = {
    '--help=x': 'Unsupported ocrmypdf option: --help',
    '-l=eng': 'Unsupported ocrmypdf option: -l=eng',
    '--deskew=1': '--deskew does not take a value',
    '--plugin': '--plugin requires a value',
    '-l eng+': "Expected language identifiers separated by '+'",
    '--mode x': 'Invalid OCR mode: x',
    '--pages=': 'Invalid page range',
    '-O -2': 'Invalid optimization level',
    '--jpeg-quality 256': 'JPEG quality must be between 0 and 100',
    '--jpeg-quality 101': 'Image quality must be between 0 and 100',
    '--jbig2-page-group-size 0': 'JBIG2 page group size must be between 1 and 10000',
    '-j 257': 'Jobs must be between 0 and 256',
    '--verbose=3': 'Verbosity must be 0, 1 or 2',
    '-v 3': 'Expected INPUT OUTPUT.pdf',
    '--pdf-renderer x': 'Invalid PDF renderer: x',
    '--image-dpi 0 --oversample 5001': 'Image DPI must be between 1 and 5000',
    '--oversample 5001': 'Oversample DPI must be between 0 and 5000',
    '--output-type PDFA -s -f': 'Invalid output type: PDFA',
    '--rotate-pages-threshold inf': 'Orientation confidence threshold must be finite and nonnegative',
    '--tesseract-pagesegmode 12': 'Supported page segmentation modes are 3–11 and 13',
    '--tesseract-oem 4': 'OCR engine mode must be between 0 and 3',
  };
  for (const [line, message] of Object.entries(cases)) {
    assert.throws(() => ocrmypdf(`a b ${line}`), { message, code: 'GenericFailure' });
  }
});

test('ocrmypdf: conflicts', () => {
  const cases = {
    '--plugin x': 'Python plugins are unavailable in the sandboxed OCR engine',
    '--pdf-renderer hocr': 'The hocr PDF renderer is unavailable; use auto or sandwich',
    '-q -v': 'Choose only one of --quiet and --verbose',
    '--mode skip -f': 'Choose only one of --skip-text, --force-ocr and --redo-ocr',
    '--redo-ocr --clean-final': '--redo-ocr cannot be combined with --deskew, --clean-final or --remove-background',
    '--sidecar a': 'Sidecar must differ from input and PDF output',
    '--sidecar b': 'Sidecar must differ from input and PDF output',
  };
  for (const [line, message] of Object.entries(cases)) {
    assert.throws(() => ocrmypdf(`a b ${line}`), { message, code: 'InvalidArg' });
  }
});

test('ocrmypdf: help wins over the version, and both over errors', () => {
  assert.match(ocrmypdf('--bogus --version -h'), /^Usage: ocrmypdf [^]*Show this help\n$/);
  assert.equal(ocrmypdf('--bogus --version'), '16.10.4+vexa\n');
});

test('tesseract: options', () => {
  const defaults = { input: 'a', language: 'eng', oem: 3, config: [], psm: 3, format: 'txt', outputBase: 'b', configFiles: [] };
  const cases = {
    'a b pdf hocr': { configFiles: ['pdf', 'hocr'], output: 'b.txt' },
    'a b tsv --oem 1 -c x=y=z -c w=': { oem: 1, config: ['x y=z', 'w '], format: 'tsv', configFiles: ['tsv'], output: 'b.tsv' },
    'a b --psm 0': { language: 'osd', psm: 0, output: 'b.osd' },
    'a b --psm 0 -l eng': { psm: 0, output: 'b.osd' },
    'a b --psm 2': { psm: 2 },
    '- stdout': { input: '-', outputBase: 'stdout' },
    '--dpi +300 --user-patterns p --user-words -w --tessdata-dir /t -l deu+script/Latin -- -h -': {
      input: '-h', language: 'deu+script/Latin', outputBase: '-', modelPath: '/t/deu.traineddata', tessdataDir: '/t',
      userWords: '-w', userPatterns: 'p', dpi: 300,
    },
  };
  for (const [line, changes] of Object.entries(cases)) assertEntries(tesseract(line), { ...defaults, ...changes });
  assertEntries(tesseract('--list-langs --tessdata-dir /t --psm 99'), { listLanguages: true, tessdataDir: '/t' });
});

test('tesseract: errors', () => {
  const cases = {
    'a': 'Expected INPUT OUTPUTBASE and optional config files',
    '-x --help': 'Unsupported tesseract option: -x',
    '-l': '-l requires a value',
    '-c x': 'Expected -c NAME=VALUE',
    '-c x\u2003y=1': 'Invalid OCR configuration assignment',
    '-c x=\n': 'Invalid OCR configuration assignment',
    '--psm -1': 'Invalid page segmentation mode',
    '--dpi 4294967296': 'Invalid DPI',
    'a b --psm 14 --oem 4': 'Page segmentation mode must be between 0 and 13',
    'a b --oem 4': 'OCR engine mode must be between 0 and 3',
    'a b --dpi 2147483648': 'DPI must be positive and fit in signed 32 bits',
    '-l --help. a b': "Expected Tesseract language identifiers separated by '+'",
    '--print-parameters a': 'Parameter listing accepts -c settings, not file operands',
    '--print-parameters -c debug_file=x': 'Unsupported OCR configuration parameter: debug_file',
  };
  for (const [line, message] of Object.entries(cases)) assert.throws(() => tesseract(line), { message, code: 'GenericFailure' });
  assert.throws(() => parseTesseract(['a', 1]), { code: 'StringExpected' });
});

test('tesseract: texts to print', () => {
  assert.equal(tesseract('-v --bogus'), 'tesseract 5.5.0\n');
  assert.equal(tesseract('--help-extra'), ['-h', '--help-psm', '--help-oem'].map(tesseract).join('\n'));
  const listing = tesseract('--print-parameters -c tessedit_char_whitelist=é1 -c load_system_dawg=0 -c tessedit_create_tsv=1');
  assert.match(listing, /^Tesseract parameters:\n/);
  assert.match(listing, /^tessedit_char_whitelist\té1\t/m);
  assert.match(listing, /^tessedit_create_tsv\t1\t/m);
  assert.match(tesseract('--print-parameters'), /^tessedit_char_whitelist\t\t/m);
});
