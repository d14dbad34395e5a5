// What the session panel says for a recorder state, and how: a status, or an alert.
import type { Platform } from '../bridge/platform';
import { fill, type Texts } from '../texts';
import { clock } from './manifest';
import type { RecorderState } from './progress';

export const NO_SCREEN = 'NoScreenCapture';
/** The failure of a web view that cannot record at all (the desktop program's engine here). */
export const NO_RECORDER = 'no recorder in this web view';

type NoScreenKey = 'studioNoScreen' | 'studioNoScreenMacBrowser' | 'studioNoScreenWindows' | 'studioNoScreenLinux' | 'studioNoScreenBrowser';

/** Where screen capture is allowed, said for the system the page runs on. */
const NO_SCREEN_TEXT: Record<Platform, NoScreenKey> = {
  macos: 'studioNoScreen',
  'web-macos': 'studioNoScreenMacBrowser',
  windows: 'studioNoScreenWindows',
  desktop: 'studioNoScreenLinux',
  web: 'studioNoScreenBrowser',
  ios: 'studioNoScreenBrowser',
  android: 'studioNoScreenBrowser',
};

export const noScreenText = (texts: Texts, platform: Platform) => texts[NO_SCREEN_TEXT[platform]];

export interface PanelLine {
  text: string;
  alert: boolean;
}

export function panelLine(state: RecorderState, texts: Texts, platform: Platform, nowMs: number, publishError: string | null): PanelLine | null {
  switch (state.kind) {
    case 'idle':
      return null;
    case 'recording':
      return { text: fill(texts.sessionRecording, { time: clock((nowMs - state.startedAt) / 1000) }), alert: false };
    case 'uploading':
      // A track that failed for good is told at once, while the other may still be sending.
      if (state.progress.failed) return { text: fill(texts.sessionFailed, { reason: state.progress.failed }), alert: true };
      return state.progress.error
        ? { text: texts.sessionWaiting, alert: false }
        : { text: fill(texts.sessionUploading, { uploaded: state.progress.uploaded, recorded: state.progress.recorded }), alert: false };
    case 'ready':
      return publishError ? { text: publishError, alert: true } : { text: fill(texts.sessionReady, { time: clock(state.durationSec) }), alert: false };
    case 'failed':
      if (state.reason === NO_RECORDER) return { text: texts.studioNoRecorder, alert: true };
      return state.reason.startsWith(NO_SCREEN)
        ? { text: noScreenText(texts, platform), alert: true }
        : { text: fill(texts.sessionFailed, { reason: state.reason }), alert: true };
  }
}
