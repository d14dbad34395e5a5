// A recording session of one window: the source and microphone tracks, their parts on their
// way to the storage, the device copy on the desktop, and the take that comes of it. The app
// shell holds it, so a take still uploads and is posted after its thread view went away; the
// take always goes to the thread it was recorded in.
import type { BackendClient } from '../backend/client';
import { failureText } from '../backend/errors';
import { isDesktop } from '../bridge/platform';
import { captureMicrophone, captureSource, keepAwake, studioSupport, takeStill } from './capture';
import { DeviceCopy } from './DeviceCopy';
import { deviceFileName, extensionOf, PART_MS, recorderOptions, trackType, type Source, type TrackKind } from './formats';
import { buildManifest, sessionDescription, TAKE_MIME, takeCard, takeRow, wholeSeconds, type PartRecord } from './manifest';
import { PartUploader } from './PartUploader';
import { claimFolder, partStore } from './PartStore';
import { BUCKET, manifestPath, posterPath, sessionFolderName, trackFolder } from './paths';
import { NO_RECORDER } from './panelLine';
import { failureReason, IDLE, NO_PROGRESS, sessionProgress, type RecorderState } from './progress';

const STILL_AFTER_MS = 1000;

export interface StudioSnapshot {
  state: RecorderState;
  /** The thread of the session shown (recording, sending or its take), else null. */
  threadId: string | null;
  posting: boolean;
  publishError: string | null;
}

export interface SessionRecorderOptions {
  client: BackendClient;
  userId: string;
  /** The title a take is posted with by itself, from its start time. */
  takeTitle(startedAt: Date): string;
}

interface Track {
  kind: TrackKind;
  folder: string;
  type: string;
  file: string;
  recorder: MediaRecorder;
  uploader: PartUploader;
  release(): void;
}

interface Session {
  id: string;
  threadId: string;
  familyId: string;
  startedAt: Date;
  endedAt: Date | null;
  inputs: MediaStream[];
  tracks: Track[];
  stopped: number;
  localFile: string | null;
  copy: DeviceCopy | null;
  still: Promise<Blob | null>;
  awake: (() => void) | null;
}

const logged = (label: string) => (error: unknown) => console.error(label, error);

const stopInputs = (inputs: readonly MediaStream[]) => inputs.forEach((s) => s.getTracks().forEach((t) => t.stop()));

export class SessionRecorder {
  private snapshotNow: StudioSnapshot = { state: IDLE, threadId: null, posting: false, publishError: null };
  private readonly listeners = new Set<() => void>();
  private session: Session | null = null;
  private starting = false;
  /** Start times of the takes already posted by themselves. */
  private readonly autoPosted = new Set<number>();

  constructor(private readonly options: SessionRecorderOptions) {}

  get snapshot(): StudioSnapshot {
    return this.snapshotNow;
  }

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  private set(change: Partial<StudioSnapshot>) {
    this.snapshotNow = { ...this.snapshotNow, ...change };
    this.listeners.forEach((l) => l());
  }

  private get recording() {
    return !!this.session && this.session.stopped < this.session.tracks.length;
  }

  /** Starts recording the source and the microphone into the thread; ignored while one runs. */
  async start(source: Source, threadId: string, familyId: string): Promise<void> {
    if (this.starting || this.recording) return;
    this.starting = true;
    const inputs: MediaStream[] = [];
    try {
      const support = studioSupport();
      if (!support.camera || !support.recorder) throw new Error(NO_RECORDER);
      inputs.push(await captureSource(source));
      const mic = await captureMicrophone();
      inputs.push(mic);
      const [picture] = inputs[0].getVideoTracks();
      const voice = mic.getAudioTracks();
      const visual = new MediaStream([...(picture ? [picture] : []), ...voice]);
      const micOnly = new MediaStream(voice.map((t) => t.clone()));
      inputs.push(micOnly);
      const supported = (type: string) => MediaRecorder.isTypeSupported(type);
      const recorders: [TrackKind, MediaRecorder][] = [
        [source, new MediaRecorder(visual, recorderOptions(source, supported))],
        ['mic', new MediaRecorder(micOnly, recorderOptions('mic', supported))],
      ];
      await this.begin(source, threadId, familyId, inputs, recorders);
    } catch (error) {
      stopInputs(inputs);
      this.session = null;
      this.set({ state: { kind: 'failed', reason: failureReason(error), localFile: null }, threadId, publishError: null });
    } finally {
      this.starting = false;
    }
  }

  private async begin(source: Source, threadId: string, familyId: string, inputs: MediaStream[], recorders: [TrackKind, MediaRecorder][]) {
    const store = await partStore();
    const startedAt = new Date();
    const session: Session = {
      id: crypto.randomUUID(),
      threadId,
      familyId,
      startedAt,
      endedAt: null,
      inputs,
      tracks: [],
      stopped: 0,
      localFile: null,
      copy: isDesktop() ? new DeviceCopy(sessionFolderName(startedAt)) : null,
      still: Promise.resolve(null),
      awake: null,
    };
    for (const [kind, recorder] of recorders) {
      const folder = trackFolder(this.options.userId, threadId, crypto.randomUUID());
      const type = trackType(kind, recorder.mimeType);
      const extension = extensionOf(type);
      const track: Track = {
        kind,
        folder,
        type,
        file: deviceFileName(kind, extension),
        recorder,
        release: claimFolder(folder),
        uploader: new PartUploader({
          folder,
          extension,
          store,
          upload: (path, part) => this.upload(path, part, type),
          finalize: (parts) => this.finalize(session, track, parts),
          progress: () => this.progressed(session),
        }),
      };
      session.tracks.push(track);
      this.wire(session, track);
    }
    this.session = session;
    this.describe(session);
    const [picture] = inputs[0].getVideoTracks();
    session.still = new Promise((resolve) =>
      setTimeout(() => resolve(picture && picture.readyState === 'live' ? takeStill(picture) : null), STILL_AFTER_MS),
    );
    session.awake = keepAwake();
    for (const input of inputs) for (const t of input.getTracks()) t.addEventListener('ended', () => this.session === session && this.stop());
    void this.settle(session);
    for (const track of session.tracks) track.recorder.start(PART_MS);
    this.set({ state: { kind: 'recording', source, startedAt: startedAt.getTime(), progress: { ...NO_PROGRESS } }, threadId, publishError: null, posting: false });
  }

  private wire(session: Session, track: Track) {
    track.recorder.addEventListener('dataavailable', (event) => {
      const part = event.data;
      if (!part || part.size === 0) return;
      track.uploader.add(part).catch(logged('recording part'));
      session.copy?.append(track.file, part).then((path) => {
        if (track === session.tracks[0]) {
          session.localFile = path;
          this.progressed(session);
        }
      }, logged('studio master copy'));
    });
    track.recorder.addEventListener('stop', () => {
      session.stopped++;
      session.endedAt = new Date();
      // The last part comes just before the stop: the uploader hears of it on the next turn.
      setTimeout(() => track.uploader.stop(), 0);
      if (session.stopped === session.tracks.length) {
        session.awake?.();
        session.awake = null;
        stopInputs(session.inputs);
      }
      this.progressed(session);
    });
    // A refused track cannot be sent: the recording ends rather than keep parts nothing takes.
    track.uploader.done.catch(() => this.session === session && this.recording && this.stop());
  }

  stop(): void {
    const session = this.session;
    if (!session) return;
    for (const track of session.tracks) if (track.recorder.state !== 'inactive') track.recorder.stop();
  }

  private progressed(session: Session) {
    if (this.session !== session) return;
    const kind = this.snapshotNow.state.kind;
    if (kind === 'ready' || kind === 'failed') return;
    const progress = sessionProgress(session.tracks.map((t) => t.uploader.progress));
    if (this.recording) {
      const state = this.snapshotNow.state;
      const source = session.tracks[0].kind as Source;
      this.set({ state: { kind: 'recording', source, startedAt: state.kind === 'recording' ? state.startedAt : session.startedAt.getTime(), progress } });
    } else {
      this.set({ state: { kind: 'uploading', progress, localFile: session.localFile } });
    }
  }

  private async upload(path: string, part: Blob, type: string) {
    const { error } = await this.options.client.storage.from(BUCKET).upload(path, part, { contentType: type, upsert: true });
    if (error) throw error;
  }

  private async finalize(session: Session, track: Track, parts: PartRecord[]): Promise<string> {
    const { client, userId } = this.options;
    const manifest = buildManifest({
      trackId: track.folder.split('/').pop()!,
      sessionId: session.id,
      kind: track.kind,
      threadId: session.threadId,
      userId,
      type: track.type,
      startedAt: session.startedAt,
      endedAt: session.endedAt ?? new Date(),
      parts,
    });
    const path = manifestPath(track.folder);
    const stored = await client.storage.from(BUCKET).upload(path, new Blob([JSON.stringify(manifest)], { type: 'application/json' }), { contentType: 'application/json', upsert: true });
    if (stored.error) throw new Error(`the manifest could not be stored: ${failureText(stored.error)}`);
    const row = await client
      .from('attachments')
      .insert({ family_id: session.familyId, bucket: BUCKET, object_path: path, mime_type: TAKE_MIME, byte_size: manifest.byte_size, duration_sec: manifest.duration_sec })
      .select('id')
      .single();
    const id = (row.data as { id: string } | null)?.id;
    if (row.error || !id) throw new Error(`the take could not be kept: ${failureText(row.error, row.status)}`);
    const take = await client.from('studio_takes').insert(takeRow(manifest, session.familyId, id));
    if (take.error) throw new Error(`the take could not be listed: ${failureText(take.error, take.status)}`);
    track.release();
    return id;
  }

  private describe(session: Session, ids: (string | null)[] = []) {
    if (!session.copy) return;
    const text = sessionDescription({
      sessionId: session.id,
      threadId: session.threadId,
      userId: this.options.userId,
      startedAt: session.startedAt,
      endedAt: ids.length ? session.endedAt : null,
      tracks: session.tracks.map((t, i) => ({ kind: t.kind, file: t.file, mime_type: t.type, attachment_id: ids[i] ?? null })),
    });
    void session.copy.writeText('session.json', text).catch(logged('studio session.json'));
  }

  private async settle(session: Session) {
    // Every track is wired before this runs; each settles once.
    await Promise.resolve();
    const results = await Promise.allSettled(session.tracks.map((t) => t.uploader.done));
    session.tracks.forEach((t) => t.release());
    const ids = results.map((r) => (r.status === 'fulfilled' ? r.value : null));
    this.describe(session, ids);
    if (this.session !== session) return;
    const [visual, ...others] = results;
    others.forEach((r) => r.status === 'rejected' && console.error('studio track', r.reason));
    if (visual.status === 'rejected') {
      const reason = visual.reason instanceof Error ? visual.reason.message : String(visual.reason);
      return this.set({ state: { kind: 'failed', reason, localFile: session.localFile } });
    }
    const posterAttachmentId = await this.storePoster(session).catch((error) => {
      console.error('studio poster', error);
      return null;
    });
    if (this.session !== session) return;
    const lastStop = session.endedAt ?? new Date();
    this.set({
      state: {
        kind: 'ready',
        attachmentId: visual.value,
        posterAttachmentId,
        durationSec: wholeSeconds(session.startedAt.getTime(), lastStop.getTime()),
        startedAt: session.startedAt.getTime(),
        localFile: session.localFile,
      },
    });
    this.autoPublish();
  }

  private async storePoster(session: Session): Promise<string | null> {
    const still = await session.still;
    if (!still) return null;
    const { client } = this.options;
    const path = posterPath(session.tracks[0].folder);
    const stored = await client.storage.from(BUCKET).upload(path, still, { contentType: 'image/jpeg', upsert: true });
    if (stored.error) throw stored.error;
    const row = await client
      .from('attachments')
      .insert({ family_id: session.familyId, bucket: BUCKET, object_path: path, mime_type: 'image/jpeg', byte_size: still.size })
      .select('id')
      .single();
    if (row.error) throw row.error;
    return (row.data as { id: string }).id;
  }

  /** A new take is posted once by itself; a failure stays on the panel to try again. */
  private autoPublish() {
    const state = this.snapshotNow.state;
    if (state.kind !== 'ready' || this.autoPosted.has(state.startedAt)) return;
    this.autoPosted.add(state.startedAt);
    void this.publish(this.options.takeTitle(new Date(state.startedAt))).catch(() => {});
  }

  /** Posts the ready take to the thread it was recorded in. */
  async publish(title: string): Promise<void> {
    const state = this.snapshotNow.state;
    const session = this.session;
    if (state.kind !== 'ready' || !session || this.snapshotNow.posting) return;
    this.set({ posting: true, publishError: null });
    const card = takeCard({ title, attachmentId: state.attachmentId, posterAttachmentId: state.posterAttachmentId, durationSec: state.durationSec });
    const { error, status } = await this.options.client
      .from('messages')
      .insert({ conversation_id: session.threadId, sender_kind: 'human', sender_id: this.options.userId, kind: 'card', body: '', card });
    if (this.session !== session) return;
    if (error) {
      const text = failureText(error, status);
      this.set({ posting: false, publishError: text });
      throw new Error(text);
    }
    this.session = null;
    this.set({ state: IDLE, threadId: null, posting: false, publishError: null });
  }

  /** Closes a ready or failed session's panel. */
  dismiss(): void {
    const kind = this.snapshotNow.state.kind;
    if (kind !== 'ready' && kind !== 'failed') return;
    this.session = null;
    this.set({ state: IDLE, threadId: null, posting: false, publishError: null });
  }
}

