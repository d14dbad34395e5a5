// The record button's recorder: the microphone for sound only, the first format the recorder
// takes, a piece every second; a stop (pressed, the page hidden, the microphone gone) sends the
// take unless it is shorter than half a second.
import { useCallback, useEffect, useRef, useState } from 'react';
import { RECORDING_BITS_PER_SECOND, RECORDING_TYPES, failureReason, recordingType, takeSeconds } from './recording';

interface Take {
  recorder: MediaRecorder;
  stream: MediaStream;
  pieces: Blob[];
  startedAt: number;
  wakeLock: { release(): Promise<void> } | null;
  unwatch: () => void;
}

export const NO_RECORDER = 'no recorder in this web view';

let recorderAnswer: boolean | null = null;

/** A recorder started on a silent track of the page, which needs no microphone: engines that cannot record refuse it. */
function recorderTakesSound(): boolean {
  let audio: AudioContext | null = null;
  try {
    audio = new AudioContext();
    const recorder = new MediaRecorder(audio.createMediaStreamDestination().stream);
    recorder.start();
    recorder.stop();
    return true;
  } catch {
    return false;
  } finally {
    void audio?.close().catch(() => {});
  }
}

/**
 * Whether this web view can record at all. WebKitGTK has a recorder that takes none of the
 * formats and refuses to start on a sound track ("unsupported on this platform").
 */
export function canRecord(): boolean {
  if (typeof navigator === 'undefined' || !navigator.mediaDevices?.getUserMedia || typeof MediaRecorder === 'undefined') return false;
  if (RECORDING_TYPES.some((type) => MediaRecorder.isTypeSupported(type))) return true;
  recorderAnswer ??= recorderTakesSound();
  return recorderAnswer;
}

export function useVoiceRecorder(send: (recording: Blob, seconds: number) => Promise<unknown>) {
  const [recording, setRecording] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const take = useRef<Take | null>(null);
  const starting = useRef(false);
  const sendNow = useRef(send);
  sendNow.current = send;

  const stop = useCallback(() => {
    const current = take.current;
    if (current && current.recorder.state !== 'inactive') current.recorder.stop();
  }, []);

  const start = useCallback(async () => {
    if (starting.current) return;
    starting.current = true;
    setError(null);
    try {
      if (!canRecord()) throw new Error(NO_RECORDER);
      const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
      const mimeType = recordingType((type) => MediaRecorder.isTypeSupported(type));
      const recorder = new MediaRecorder(stream, { ...(mimeType ? { mimeType } : {}), audioBitsPerSecond: RECORDING_BITS_PER_SECOND });
      const pieces: Blob[] = [];
      const hidden = () => document.visibilityState === 'hidden' && stop();
      document.addEventListener('visibilitychange', hidden);
      const track = stream.getAudioTracks()[0];
      track?.addEventListener('ended', stop);
      const current: Take = {
        recorder, stream, pieces, startedAt: performance.now(), wakeLock: null,
        unwatch: () => {
          document.removeEventListener('visibilitychange', hidden);
          track?.removeEventListener('ended', stop);
        },
      };
      take.current = current;
      recorder.ondataavailable = (event) => event.data.size > 0 && pieces.push(event.data);
      recorder.onstop = () => {
        const elapsed = performance.now() - current.startedAt;
        current.unwatch();
        void current.wakeLock?.release().catch(() => {});
        for (const t of current.stream.getTracks()) t.stop();
        take.current = null;
        setRecording(false);
        const blob = new Blob(pieces, { type: recorder.mimeType || mimeType || '' });
        const seconds = takeSeconds(elapsed, blob.size);
        if (seconds !== null) void sendNow.current(blob, seconds);
      };
      recorder.start(1000);
      setRecording(true);
      // Keeping the screen awake is a courtesy: a device that refuses records all the same.
      const wake = (navigator as Navigator & { wakeLock?: { request(kind: 'screen'): Promise<{ release(): Promise<void> }> } }).wakeLock;
      wake?.request('screen').then((lock) => {
        if (take.current === current) current.wakeLock = lock;
        else void lock.release().catch(() => {});
      }, () => {});
    } catch (failure) {
      setError(failureReason(failure));
    } finally {
      starting.current = false;
    }
  }, [stop]);

  const press = useCallback(() => (take.current ? stop() : void start()), [start, stop]);

  // A take does not outlive its composer: leaving the thread stops it (and sends it).
  useEffect(() => () => stop(), [stop]);

  return { recording, error, press };
}
