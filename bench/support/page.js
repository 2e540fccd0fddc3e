// What the JavaScript benchmarks share.
'use strict';

const { readFileSync } = require('node:fs');
const { drawPage } = require('../../tests/js/support/pages');

/** One line of an ordinary log book, different for each day. */
const logLine = (day) => `On day ${day} the ferry left the northern harbour with ${37 * day} passengers, four ` +
  'crates of oranges and the morning post, and returned before dark.';

const lines = Array.from({ length: 64 }, (_, line) => logLine(line));

/** A PNG file at 300 dpi: the one that was given to `npm run bench`, or a dense Letter page. */
const benchmarkPage = () =>
  (process.env.VEXA_BENCH_PAGE ? readFileSync(process.env.VEXA_BENCH_PAGE) : drawPage(lines, { width: 2550, fontSize: 40 }));

/** Prints one row of the table. */
const report = (work, against, ratio, atMost) => console.log(JSON.stringify({ work, against, ratio, atMost }));

module.exports = { benchmarkPage, dpi: 300, logLine, report };
