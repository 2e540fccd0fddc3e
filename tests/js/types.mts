// Compiled, never run.
import {
  Cancellation, imageList, modelSublanguages, parseOcrmypdf, parseTesseract, recognize, recognizePdf,
} from '../../index.js';

const bytes = new Uint8Array();
const cancellation = new Cancellation();

const result = await recognize(
  [bytes, Buffer.alloc(0)],
  { language: 'eng+fra', sublanguages: { fra: bytes }, config: ['tessedit_create_alto 1'], limits: { timeoutMs: 1 } },
  cancellation,
);
result.artifacts.find(({ extension }) => extension === 'page.xml')?.data satisfies Buffer | undefined;
imageList(bytes) satisfies string[] | null;
modelSublanguages(bytes) satisfies string[];

const pdfCommand = parseOcrmypdf([]);
if (typeof pdfCommand !== 'string') {
  (await recognizePdf(bytes, pdfCommand, pdfCommand, cancellation)).pdf satisfies Buffer;
}

const command = parseTesseract([]);
if (typeof command !== 'string' && !('listLanguages' in command)) command.outputBase satisfies string;

// @ts-expect-error: the cancellation is required.
recognize(bytes, {});
// @ts-expect-error: an object of the same shape is no Cancellation.
recognize(bytes, {}, { cancel() {} });
// @ts-expect-error: null is not absence.
recognize(bytes, { dpi: null }, cancellation);
// @ts-expect-error: there is no such output type.
recognizePdf(bytes, {}, { outputType: 'pdfa-4' }, cancellation);
// @ts-expect-error: the list may be null.
imageList(bytes).length;
