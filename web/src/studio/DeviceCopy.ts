// The copy of a recording on the computer (desktop program only): each part is appended to
// its track's file in the session folder, and "session.json" is replaced, by the native
// `studio_write`. Writes to one file wait for each other; after one append fails, that file's
// copy stops (a file with a hole in it would not play), while its replacing writes go on.
import { invoke } from '../shell';

export type StudioWrite = (bytes: Uint8Array, headers: Record<string, string>) => Promise<string>;

export const nativeStudioWrite: StudioWrite = (bytes, headers) => invoke<string>('studio_write', bytes, { headers });

export class DeviceCopy {
  private readonly chains = new Map<string, Promise<unknown>>();
  private readonly broken = new Set<string>();

  constructor(private readonly folder: string, private readonly write: StudioWrite = nativeStudioWrite) {}

  private chain(file: string, step: () => Promise<string>): Promise<string> {
    const previous = this.chains.get(file) ?? Promise.resolve();
    const next = previous.then(step, step);
    this.chains.set(file, next.catch(() => {}));
    return next;
  }

  private send(file: string, bytes: Uint8Array, append: boolean): Promise<string> {
    return this.write(bytes, { 'x-studio-folder': this.folder, 'x-studio-file': file, 'x-studio-append': append ? '1' : '0' });
  }

  /** Appends a part; answers the file's full path. */
  append(file: string, part: Blob): Promise<string> {
    return this.chain(file, async () => {
      if (this.broken.has(file)) throw new Error(`the device copy of ${file} stopped after a part it could not write`);
      try {
        return await this.send(file, new Uint8Array(await part.arrayBuffer()), true);
      } catch (error) {
        this.broken.add(file);
        throw error;
      }
    });
  }

  /** Replaces a text file; answers its full path. */
  writeText(file: string, text: string): Promise<string> {
    return this.chain(file, () => this.send(file, new TextEncoder().encode(text), false));
  }
}
