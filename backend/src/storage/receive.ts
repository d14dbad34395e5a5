// An upload's body, streamed into a file of the incoming folder as it arrives, never held
// whole: a raw body is the object itself, typed by its header; the client's form sends the
// file under an empty field name with a `cacheControl` field. Past the size limit the
// request is cut off and nothing is kept.
import busboy from 'busboy';
import { createHash, randomUUID } from 'node:crypto';
import { createWriteStream } from 'node:fs';
import { mkdir, rm } from 'node:fs/promises';
import type { IncomingMessage } from 'node:http';
import { join } from 'node:path';
import { Transform, type Readable } from 'node:stream';
import { discardRest, HttpError } from '../http.ts';
import { incomingDir, type Received } from './objects.ts';

export interface Body extends Received { contentType: string; cacheControl: string | null }

const fail = (status: number, error: string, message: string) =>
  new HttpError(status, { statusCode: String(status), error, message }, status === 413 ? { Connection: 'close' } : {});
const tooLarge = () => fail(413, 'Payload too large', 'The object exceeded the maximum allowed size');

// Copies a stream into a new incoming file, counting and digesting what passes. Past the
// limit the file goes and the rest of the stream is dropped as it comes (the source is not
// broken off, so the client can still read the refusal).
async function intoFile(root: string, source: Readable, maxBytes: number): Promise<Received> {
  await mkdir(incomingDir(root), { recursive: true });
  const temp = join(incomingDir(root), randomUUID());
  const md5 = createHash('md5');
  let size = 0;
  const count = new Transform({
    transform(chunk: Buffer, _enc, done) {
      size += chunk.length;
      if (size > maxBytes) return done(tooLarge());
      md5.update(chunk);
      done(null, chunk);
    },
  });
  const file = createWriteStream(temp);
  try {
    await new Promise<void>((resolve, reject) => {
      const failWith = (err: unknown) => {
        source.unpipe(count);
        source.resume();
        file.destroy();
        reject(err);
      };
      count.on('error', failWith);
      file.on('error', failWith);
      source.on('error', () => failWith(fail(400, 'InvalidRequest', 'the upload was cut off')));
      source.on('aborted', () => failWith(fail(400, 'InvalidRequest', 'the upload was cut off')));
      file.on('finish', () => resolve());
      source.pipe(count).pipe(file);
    });
  } catch (err) {
    await rm(temp, { force: true });
    throw err instanceof HttpError ? err : fail(400, 'InvalidRequest', 'the upload was cut off');
  }
  return { temp, size, etag: `"${md5.digest('hex')}"` };
}

export async function receiveUpload(req: IncomingMessage, root: string, maxBytes: number): Promise<Body> {
  const type = req.headers['content-type'] ?? 'application/octet-stream';
  if (Number(req.headers['content-length'] ?? 0) > maxBytes) {
    await discardRest(req);
    throw tooLarge();
  }
  if (!/^multipart\/form-data/i.test(type)) {
    const cc = req.headers['cache-control'];
    const got = await intoFile(root, req, maxBytes).catch(async (err) => { await discardRest(req); throw err; });
    return { ...got, contentType: type, cacheControl: typeof cc === 'string' ? cc : null };
  }
  let form: busboy.Busboy;
  try {
    form = busboy({ headers: req.headers, limits: { files: 1, fields: 10, fieldSize: 1024, fileSize: maxBytes + 1 } });
  } catch {
    throw fail(400, 'InvalidRequest', 'the form could not be read');
  }
  return new Promise<Body>((resolve, reject) => {
    let cacheControl: string | null = null;
    let file: Promise<Received> | null = null;
    let fileType = 'application/octet-stream';
    form.on('field', (name, value) => { if (name === 'cacheControl' && value) cacheControl = `max-age=${value}`; });
    form.on('file', (_name, stream, info) => {
      if (file) return void stream.resume();
      fileType = info.mimeType || 'application/octet-stream';
      file = intoFile(root, stream, maxBytes);
      file.catch(async (err) => { req.unpipe(form); await discardRest(req); reject(err); });
    });
    form.on('error', () => reject(fail(400, 'InvalidRequest', 'the form could not be read')));
    form.on('close', () => {
      if (!file) return reject(fail(400, 'InvalidRequest', 'the form holds no file'));
      file.then((got) => resolve({ ...got, contentType: fileType, cacheControl }), reject);
    });
    req.pipe(form);
  });
}
