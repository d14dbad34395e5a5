// The inputs of a recording: the screen or the camera, the microphone, and what the web view
// offers to record them with.
import { canRecord } from '../composer/useVoiceRecorder';
import type { Source } from './formats';

/** An error with a name of its own, so the panel can tell what could not be captured. */
export function named(name: string, message: string): Error {
  const error = new Error(message);
  error.name = name;
  return error;
}

export interface StudioSupport {
  camera: boolean;
  screen: boolean;
  recorder: boolean;
}

/** What this web view can do: capture the camera and microphone, the screen, and record. */
export function studioSupport(): StudioSupport {
  const devices = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices;
  return {
    camera: typeof devices?.getUserMedia === 'function',
    screen: typeof devices?.getDisplayMedia === 'function',
    // The composer's own test: a recorder that takes a silent track (WebKitGTK's refuses).
    recorder: canRecord(),
  };
}

export async function captureSource(source: Source): Promise<MediaStream> {
  const devices = navigator.mediaDevices;
  if (source === 'camera') {
    return devices.getUserMedia({ video: { width: { ideal: 1920 }, height: { ideal: 1080 }, frameRate: { ideal: 30 } }, audio: false });
  }
  if (typeof devices?.getDisplayMedia !== 'function') throw named('NoScreenCapture', 'getDisplayMedia is not available in this web view');
  try {
    return await devices.getDisplayMedia({ video: { frameRate: { ideal: 30 } }, audio: false });
  } catch (error) {
    throw named('NoScreenCapture', error instanceof Error ? error.message : String(error));
  }
}

export const captureMicrophone = () => navigator.mediaDevices.getUserMedia({ audio: { echoCancellation: true, noiseSuppression: true }, video: false });

const STILL_WIDTH = 1280;
const STILL_QUALITY = 0.85;
const STILL_WAIT_MS = 3000;

/** A still of a video track, at most 1,280 pixels wide, as JPEG; null when none came in time. */
export async function takeStill(track: MediaStreamTrack): Promise<Blob | null> {
  const copy = track.clone();
  const video = document.createElement('video');
  video.muted = true;
  video.playsInline = true;
  video.srcObject = new MediaStream([copy]);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<null>((resolve) => (timer = setTimeout(() => resolve(null), STILL_WAIT_MS)));
  const drawn = (async () => {
    await video.play();
    if (!video.videoWidth) await new Promise((resolve) => video.addEventListener('loadeddata', resolve, { once: true }));
    const scale = Math.min(1, STILL_WIDTH / video.videoWidth);
    const canvas = document.createElement('canvas');
    canvas.width = Math.round(video.videoWidth * scale);
    canvas.height = Math.round(video.videoHeight * scale);
    canvas.getContext('2d')?.drawImage(video, 0, 0, canvas.width, canvas.height);
    return new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', STILL_QUALITY));
  })().catch(() => null);
  try {
    return await Promise.race([drawn, late]);
  } finally {
    clearTimeout(timer);
    copy.stop();
    video.srcObject = null;
  }
}

interface WakeSentinel {
  released: boolean;
  release(): Promise<void>;
}

/**
 * Keeps the screen awake until the answer is called, where the web view offers it. The browser
 * lets go of the lock while the page is hidden; it is asked for again when the page shows.
 */
export function keepAwake(): () => void {
  const lock = typeof navigator === 'undefined' ? undefined : (navigator as Navigator & { wakeLock?: { request(kind: 'screen'): Promise<WakeSentinel> } }).wakeLock;
  if (!lock || typeof document === 'undefined') return () => {};
  let sentinel: WakeSentinel | null = null;
  let done = false;
  const ask = () => {
    if (done || document.visibilityState !== 'visible' || (sentinel && !sentinel.released)) return;
    lock.request('screen').then((got) => (done ? void got.release().catch(() => {}) : (sentinel = got)), () => {});
  };
  document.addEventListener('visibilitychange', ask);
  ask();
  return () => {
    done = true;
    document.removeEventListener('visibilitychange', ask);
    void sentinel?.release().catch(() => {});
  };
}
