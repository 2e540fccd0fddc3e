// How long hostile documents hold a call after its deadline, and after a cancel.
'use strict';

const { bombNames, runBomb } = require('../tests/js/support/bombs');
const { report } = require('./support/page');

const timeoutMs = 2000;

async function worstDelay(tasks) {
  let worst = { delayMs: 0, name: 'none' };
  for (const name of bombNames) {
    for (const task of tasks) {
      const { elapsedMs, peakBytes, error } = await runBomb(name, { timeoutMs, ...task });
      const delayMs = elapsedMs - (task.cancelAfterMs ?? timeoutMs);
      if (process.env.VERBOSE) console.error(name, JSON.stringify(task), Math.round(delayMs), 'ms', Math.round(peakBytes / 1e6), 'MB', error?.trim());
      if (delayMs > worst.delayMs) worst = { delayMs, name };
    }
  }
  return worst;
}

async function main() {
  const [forced, redone] = [{ forceOcr: true }, { redoOcr: true }];
  for (const [event, allowedMs, tasks] of [
    ['the deadline', 500, [{ pdfOptions: forced }, { pdfOptions: redone }]],
    ['a cancel', 250, [{ pdfOptions: forced, cancelAfterMs: 300 }, { pdfOptions: redone, cancelAfterMs: 900 }]],
  ]) {
    const { delayMs, name } = await worstDelay(tasks);
    report(`longest delay after ${event} (${name})`, `${allowedMs} ms`, delayMs / allowedMs, 1);
  }
}

main();
