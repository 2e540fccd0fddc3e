/// <reference types="node" />

/**
 * Stops the calls that were given it. It is single-use: once cancelled, it also rejects every later call with
 * "OCR cancelled". One object may serve several calls.
 */
export class Cancellation {
  private readonly brand: never;
  cancel(): void;
}

/** What is thrown, and what a promise rejects with. An exception from a getter of yours passes unchanged. */
export interface OcrError extends Error {
  /**
   * "GenericFailure" for the module's own checks and for all failures of the work. An argument of the wrong type
   * gives a Node-API status, such as "InvalidArg" or "NumberExpected".
   */
  code: string;
}

/**
 * Each limit covers the whole call, but `maxPixels` in `recognizePdf`, which is for each page. Each is a positive
 * integer below 2^32, and may be reached but not passed. As with every integer option, a fraction is cut toward
 * zero, and a number below 0 or above 4294967295, NaN or an infinity is thrown by the call.
 */
export interface OcrLimits {
  /** Bytes of all images, or of the PDF. Default: 67108864 (64 MiB). */
  maxInputBytes?: number;
  /** Bytes of all models in use, the built-in ones included. Default: 67108864 (64 MiB). */
  maxModelBytes?: number;
  /** Pixels of all images of `recognize`, or of each drawn page of `recognizePdf`. Default: 40000000. */
  maxPixels?: number;
  /** Bytes of all returned texts and files. Default: 16777216 (16 MiB). */
  maxOutputBytes?: number;
  /** Milliseconds from the moment a worker starts on the call; below 2^31. Default: 30000. */
  timeoutMs?: number;
}

/** A key is absent only when it is missing or `undefined`; `null` is refused. */
export interface OcrOptions {
  /**
   * Language names joined by "+". The first is that of `model`, and each other needs an entry in `sublanguages`.
   * Default: "eng", or "osd" when `psm` is 0. These two are built in.
   */
  language?: string;
  /** The first language's `.traineddata` file. Model bytes must be trusted. Default: a built-in model. */
  model?: Uint8Array;
  /**
   * Further models by name: those of `language`, and those that {@link modelSublanguages} lists. In modes 1 and
   * 12, one named "osd" replaces the built-in orientation model. Default: none.
   */
  sublanguages?: Record<string, Uint8Array | undefined>;
  /**
   * Page segmentation mode, 0 to 13, as `parseTesseract(['--help-psm'])` lists them. Mode 0 only reports
   * orientation and script, and mode 2 only the layout. Default: 3.
   */
  psm?: number;
  /** Engine mode: 0 legacy, 1 neural, 2 both, 3 what the model offers. Default: 1. */
  oem?: number;
  /**
   * Engine settings. Each entry holds lines of a name, white space and a value of at most 1024 bytes without
   * control characters; "#" starts a comment line. Any other name than these is refused. Default: none.
   *
   * - With any text: `tessedit_char_whitelist`, `tessedit_char_blacklist`, `tessedit_char_unblacklist`.
   * - With 0 or 1: `load_system_dawg`, `load_freq_dawg`, `load_punc_dawg`, `load_number_dawg`,
   *   `load_unambig_dawg`, `load_bigram_dawg`, `preserve_interword_spaces`, `classify_bln_numeric_mode`,
   *   `textonly_pdf`, and the settings that select an {@link ArtifactExtension}.
   */
  config?: readonly string[];
  /**
   * Extra dictionary words, one to a line of at most 1024 bytes, with no control characters but tabs and line
   * ends. With `config` and `userPatterns`, at most 65536 bytes.
   */
  userWords?: string;
  /** Extra dictionary patterns, such as `\d\d-\A\A`, in lines as those of `userWords`. */
  userPatterns?: string;
  /**
   * The resolution of every image of `recognize`, in place of what the file declares. Default: what the file
   * declares, else the engine's estimate. `recognizePdf` recognises each page at the resolution it draws it with,
   * and otherwise ignores this, though it must still be a positive integer below 2^31.
   */
  dpi?: number;
  limits?: OcrLimits;
}

/**
 * The outputs, by the `config` setting that selects each with the value 1.
 *
 * - "txt": `tessedit_create_txt`; also made when no other document is selected
 * - "hocr": `tessedit_create_hocr`
 * - "xml" (ALTO): `tessedit_create_alto`
 * - "page.xml": `tessedit_create_page_xml`
 * - "tsv": `tessedit_create_tsv`
 * - "pdf": `tessedit_create_pdf`; without the page images under `textonly_pdf 1`
 * - "unlv": `tessedit_write_unlv`
 * - "box": one of `tessedit_create_lstmbox`, `tessedit_create_boxfile` and `tessedit_create_wordstrbox`
 * - "processed.tif", the pages in black and white: `tessedit_write_images`
 * - "osd": the only output of mode 0
 */
export type ArtifactExtension =
  | 'txt' | 'hocr' | 'xml' | 'page.xml' | 'tsv' | 'pdf' | 'unlv' | 'box' | 'processed.tif' | 'osd';

export interface Artifact {
  extension: ArtifactExtension;
  data: Buffer;
}

export interface RecognizeResult {
  /** The pages' texts with form feeds between them. In mode 0 the orientation reports; empty in mode 2. */
  text: string;
  /** A header line, then a row for each page, block, paragraph, line and word. Empty in modes 0 and 2. */
  tsv: string;
  /** The pages' hOCR elements, with no document around them. Empty in modes 0 and 2. */
  hocr: string;
  /** Of the first page as it is shown, in pixels: after the turn that its Exif or TIFF orientation asks for. */
  width: number;
  /** Of the first page as it is shown, in pixels. */
  height: number;
  /** The mean word confidence of the first page, 0 to 100. It is 0 in modes 0 and 2. */
  confidence: number;
  /** Whole files, each covering all pages. None in mode 2. */
  artifacts: Artifact[];
  /** The layout reports of mode 2; otherwise empty. */
  diagnostics: string;
}

/**
 * Recognises PNG, JPEG, TIFF, WebP, BMP and PNM images on the worker pool; any other file, a PDF among them,
 * rejects with "Invalid OCR image: …". Each directory of a TIFF file is a page. An image is turned as its Exif
 * orientation (JPEG, PNG, WebP) or its TIFF Orientation tag says, so word boxes are those of the picture as it is
 * shown. All bytes are copied before the call returns.
 *
 * Wrong argument types, an empty list, a first language without `model` other than the built-in ones, and
 * oversized inputs or passed models are thrown; every other failure rejects the promise, that of a further
 * language without its model and of the built-in orientation model passing `maxModelBytes` among them. Both give
 * an {@link OcrError}.
 */
export function recognize(
  input: Uint8Array | readonly Uint8Array[],
  options: OcrOptions,
  cancellation: Cancellation,
): Promise<RecognizeResult>;

/** "pdfa" is PDF/A-2b, and "none" returns the text alone. */
export type PdfOutputType = 'pdf' | 'auto' | 'pdfa' | 'pdfa-1' | 'pdfa-2' | 'pdfa-3' | 'none';

export interface PdfOptions {
  /** Leave pages that have text as they are. At most one of the three text modes may be set. Default: false. */
  skipText?: boolean;
  /** Replace each page by its image, whatever text it had. Default: false. */
  forceOcr?: boolean;
  /** Straighten each page, which replaces it by its image. Default: false. */
  deskew?: boolean;
  /**
   * Replace invisible text and keep visible text. Not with `deskew`, `cleanFinal` or `removeBackground`.
   * Default: false.
   */
  redoOcr?: boolean;
  /**
   * Page numbers from 1 and ranges, such as "1,3-5"; the call fails when they select no page of the document.
   * Default: every page.
   */
  pages?: string;
  /** Turn sideways and upside-down pages upright. Default: false. */
  rotatePages?: boolean;
  /** The orientation confidence that `rotatePages` needs. Default: 15. */
  rotatePagesThreshold?: number;
  /** Remove specks for the recognition only. Default: false. */
  clean?: boolean;
  /** Remove specks from the visible page too, which replaces it by its image. Default: false. */
  cleanFinal?: boolean;
  /** Whiten each page's background, which replaces it by its image. Default: false. */
  removeBackground?: boolean;
  /** The least resolution at which pages are recognised, up to 5000 dpi. Default: 0. */
  oversample?: number;
  /** The resolution of an image input, 1 to 5000 dpi. Default: what the file declares, which must be above 96. */
  imageDpi?: number;
  /** Default: "pdfa". */
  outputType?: PdfOutputType;
  /**
   * How hard images are recompressed, 0 to 3. 0 also leaves the text-layer font uncompressed: 756 KB in place of
   * 365 KB. Default: 1.
   */
  optimize?: number;
  /** 0 to 100. Default: 0, which leaves the choice to `optimize`. */
  jpegQuality?: number;
  /** 0 to 100, where 100 keeps colours exact. Default: 0, which leaves the choice to `optimize`. */
  pngQuality?: number;
  /** There is no JBIG2 encoder: this is refused unless `optimize` is 0. Default: false. */
  jbig2Lossy?: boolean;
  /** Checked (up to 10000) and otherwise unused. Default: 0. */
  jbig2PageGroupSize?: number;
  /** Checked (0.4 to 0.9) and otherwise unused. Default: 0.85. */
  jbig2Threshold?: number;
  /** The most pages that the document may have. Default: 100. */
  maxPages?: number;
  /** For the document information, as are the next three. Default: what the document has. */
  title?: string;
  author?: string;
  subject?: string;
  keywords?: string;
}

export interface RecognizePdfResult {
  /** Empty for the output type "none". */
  pdf: Buffer;
  /** The recognised text, with form feeds between the pages. */
  text: string;
  /** The document's page count. */
  pages: number;
}

/**
 * Makes a searchable PDF of a PDF document, or of one PNG or JPEG image, whose page shows it upright as its Exif
 * orientation says. Any other file is read as a PDF: a TIFF, WebP, BMP or PNM image rejects with "Invalid PDF:
 * invalid file header". Failures are reported as by {@link recognize}.
 */
export function recognizePdf(
  input: Uint8Array,
  ocrOptions: OcrOptions,
  pdfOptions: PdfOptions,
  cancellation: Cancellation,
): Promise<RecognizePdfResult>;

/**
 * Tells an image from a list of image names. Returns `null` for an image, else the lines of the UTF-8 text.
 * Throws for other bytes and for an empty line.
 */
export function imageList(bytes: Uint8Array): string[] | null;

/** The names that a model needs in `sublanguages`. Throws when the model is malformed or has refused settings. */
export function modelSublanguages(model: Uint8Array): string[];

/** A parsed `tesseract` command line. The caller reads and writes the files that it names. */
export interface TesseractCommand {
  input: string;
  /** Default: "eng", or "osd" in mode 0. */
  language: string;
  /** Default: 3. */
  oem: number;
  /** One entry for each `-c`, as {@link OcrOptions.config} takes it. */
  config: string[];
  /** Default: 3. */
  psm: number;
  /** The first configuration file when it is one of these words, else "txt". */
  format: 'txt' | 'hocr' | 'tsv';
  outputBase: string;
  /** The operands after the second. */
  configFiles: string[];
  /** Absent for standard output, and in mode 2. */
  output?: string;
  /** The first language's file in `tessdataDir`. */
  modelPath?: string;
  tessdataDir?: string;
  /** A file name, not the words. */
  userWords?: string;
  /** A file name, not the patterns. */
  userPatterns?: string;
  dpi?: number;
}

/** `--list-langs`: the caller is to list the models. */
export interface LanguageListing {
  listLanguages: true;
  tessdataDir?: string;
}

/**
 * Parses the arguments after the command name. A string is help, the version or the parameter listing, to be
 * printed. Usage errors are thrown.
 */
export function parseTesseract(argv: readonly string[]): string | LanguageListing | TesseractCommand;

type OptionalPdfOption = 'imageDpi' | 'pages' | 'title' | 'author' | 'subject' | 'keywords';

/** A parsed `ocrmypdf` command line. It can be given to {@link recognizePdf} as both option objects. */
export interface OcrmypdfCommand
  extends Required<Omit<PdfOptions, OptionalPdfOption | 'maxPages'>>, Pick<PdfOptions, OptionalPdfOption> {
  /** "-" is standard input. */
  input: string;
  /** Absent for standard output. */
  output?: string;
  /** Default: "eng". */
  language: string;
  /** Default: 3. */
  psm: number;
  /** Default: 3. */
  oem: number;
  /** Files whose contents go into {@link OcrOptions.config}. */
  configFiles: string[];
  /** 0 to 2. Default: 0. */
  verbose: number;
  /** The first language's file in the directory of `--tessdata-dir`. */
  modelPath?: string;
  /** Where to write the recognised text. */
  sidecar?: string;
}

/**
 * Parses the arguments after the command name. A string is help or the version, to be printed. A refused
 * combination, a plug-in or the hocr renderer is thrown with the code "InvalidArg"; any other usage error, the
 * JBIG2 encoder among them, with "GenericFailure".
 */
export function parseOcrmypdf(argv: readonly string[]): string | OcrmypdfCommand;

export {};
