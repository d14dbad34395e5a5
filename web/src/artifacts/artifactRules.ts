// How an artifact's card draws and opens, from the parsed card, what its attachment's row says
// and the addresses read for it.
import type { Agent } from '../backend/records';
import type { Artifact } from '../cards/card';
import type { ArtifactMode } from '../sheets/sheetRules';

/** The manifest of a Studio take: its parts are put together before it plays. */
export const TAKE_TYPE = 'application/vnd.vell.recording+json';

/** What an artifact is by its attachment: a take, or media that draws as it is. */
export type ArtifactKind = 'take' | 'media';

export function artifactKind(attachmentType: string | null | undefined): ArtifactKind {
  return attachmentType === TAKE_TYPE ? 'take' : 'media';
}

const VIDEO_PATH = /\.(mp4|webm|mov|m4v)$/i;

export interface ArtifactFacts {
  kind: ArtifactKind;
  /** The attachment's signed address when there is an attachment, else the card's address. */
  source: string | null;
  /** The poster attachment's signed address, else the card's poster address. */
  poster: string | null;
  inlineVideo: boolean;
  /** What the preview area shows when it is not playing a video. */
  still: string | null;
}

export function artifactFacts(artifact: Artifact, attachment: { type: string | null; url: string | null }, posterUrl: string | null): ArtifactFacts {
  const kind = artifactKind(attachment.type);
  const source = artifact.attachmentId ? attachment.url : artifact.url;
  const poster = posterUrl ?? artifact.posterUrl;
  const videoFile = !!attachment.type?.toLowerCase().startsWith('video/') || (!!source && VIDEO_PATH.test(source.split(/[?#]/)[0]));
  const inlineVideo = kind !== 'take' && !!source && artifact.media === 'animation' && videoFile;
  let still: string | null;
  if (kind === 'take') still = poster;
  else if (artifact.media === 'image' || (artifact.media === 'animation' && !inlineVideo)) still = source ?? poster;
  else still = poster;
  return { kind, source, poster, inlineVideo, still };
}

/** The mode the sheet opens in: an animation that is not a video shows as a picture. */
export function sheetMode(mode: ArtifactMode, facts: Pick<ArtifactFacts, 'inlineVideo' | 'kind'>): ArtifactMode {
  return mode === 'play' && facts.kind !== 'take' && !facts.inlineVideo ? 'image' : mode;
}

export type ArtifactLabel = 'openHere' | 'openInBrowser' | 'artifactPlay' | 'fullScreen' | 'takeOpening';

/** What a press does, said as the card's title; a page away from the preview hosts opens outside. */
export function artifactLabel(mode: ArtifactMode, preparing: boolean, pageInside: boolean): ArtifactLabel {
  if (preparing) return 'takeOpening';
  if (mode === 'page') return pageInside ? 'openHere' : 'openInBrowser';
  return mode === 'play' ? 'artifactPlay' : 'fullScreen';
}

/** Who made it: one of the space's agents by its handle (with its face), else the maker's name. */
export function makerOf(madeBy: string | null, agents: readonly Agent[]): { name: string; agent: Agent | null } | null {
  if (!madeBy) return null;
  const agent = agents.find((a) => a.handle.toLowerCase() === madeBy.toLowerCase()) ?? null;
  return { name: agent?.first_name ?? madeBy.charAt(0).toUpperCase() + madeBy.slice(1), agent };
}
