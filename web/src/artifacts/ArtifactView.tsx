// What an agent made, inside its bubble: a 16:9 preview (a looping video, a picture, or the
// poster) that opens it over the screen, its title and caption, who made it and what it is.
import { useEffect, useRef, useState, type ComponentType } from 'react';
import { ExternalLink, Film, Image as ImageIcon, Maximize2, MonitorPlay, Play, Presentation } from 'lucide-react';
import type { Agent, Message } from '../backend/records';
import { artifactOpening, parseArtifact, type Artifact, type ArtifactMedia } from '../cards/card';
import { AgentAvatar } from '../faces';
import { cn } from '../kit/cn';
import { openOutside } from '../links/openPage';
import { useSheetLayer } from '../sheets/layerContext';
import { artifactOutside, isMediaSource, ownOrigins, type ArtifactMode } from '../sheets/sheetRules';
import { useSignedAttachment } from '../attachments/useSignedAttachment';
import { fill, type Texts } from '../texts';
import { artifactPreparers } from './artifactKinds';
import { artifactFacts, artifactLabel, makerOf, sheetMode } from './artifactRules';

const MEDIA_ICONS: Record<ArtifactMedia, ComponentType<{ className?: string; 'aria-hidden'?: boolean }>> = { image: ImageIcon, animation: Film, demo: MonitorPlay, deck: Presentation };
const MODE_ICONS: Record<ArtifactMode, ComponentType<{ className?: string; 'aria-hidden'?: boolean }>> = { page: ExternalLink, play: Play, image: Maximize2 };

export function ArtifactView({ artifact, agents, texts }: { artifact: Artifact; agents: readonly Agent[]; texts: Texts }) {
  const attachment = useSignedAttachment(artifact.attachmentId);
  const poster = useSignedAttachment(artifact.posterAttachmentId);
  const facts = artifactFacts(artifact, { type: attachment.meta?.mime_type ?? null, url: attachment.url }, poster.url);
  const sheets = useSheetLayer();
  const [preparing, setPreparing] = useState(false);
  const live = useRef(true);
  useEffect(() => () => void (live.current = false), []);

  const mode = artifactOpening(artifact);
  const prepare = facts.kind === 'take' ? artifactPreparers.take : undefined;
  const opens = !!facts.source && !!mode && (facts.kind !== 'take' || !!prepare) && !preparing;
  const label = mode ? texts[artifactLabel(mode, preparing, !!sheets && !!facts.source && sheets.inside(facts.source))] : null;
  const origins = ownOrigins();
  const still = facts.still && isMediaSource(facts.still, origins) ? facts.still : null;
  const poster16 = facts.poster && isMediaSource(facts.poster, origins) ? facts.poster : undefined;

  const show = (src: string, shownMode: ArtifactMode) => {
    if (sheets) sheets.openArtifact(artifact.title, src, shownMode, facts.poster);
    else {
      const outside = artifactOutside(src, shownMode);
      if (outside) openOutside(outside);
    }
  };
  const open = () => {
    if (!opens || !facts.source || !mode) return;
    if (!prepare) return show(facts.source, sheetMode(mode, facts));
    setPreparing(true);
    prepare(artifact, attachment)
      .then((src) => live.current && show(src, 'play'))
      .catch((error) => console.error('take', error))
      .finally(() => live.current && setPreparing(false));
  };

  const MediaIcon = MEDIA_ICONS[artifact.media];
  const ModeIcon = mode ? MODE_ICONS[mode] : null;
  const maker = makerOf(artifact.madeBy, agents);
  return (
    <figure data-card="artifact" data-artifact-kind={facts.kind} className="mt-2 w-80 max-w-full overflow-hidden rounded-xl border border-line bg-paper text-ink shadow-sm">
      <button type="button" onClick={open} disabled={!opens} title={label ?? undefined} aria-label={label ? `${artifact.title} — ${label}` : artifact.title}
        className="group/preview relative block aspect-video w-full overflow-hidden bg-track outline-none focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-brand enabled:cursor-pointer">
        {facts.inlineVideo && facts.source && isMediaSource(facts.source, origins) ? (
          <video src={facts.source} poster={poster16} autoPlay muted loop playsInline className="size-full object-cover" data-artifact-preview="video" />
        ) : still ? (
          <img src={still} alt="" className="size-full object-cover" data-artifact-preview="image" />
        ) : (
          <span className="flex size-full items-center justify-center text-ink-faint" data-artifact-preview="icon"><MediaIcon aria-hidden className="size-8" /></span>
        )}
        {ModeIcon ? (
          <span aria-hidden className={cn('absolute bottom-2 right-2 flex size-8 items-center justify-center rounded-full bg-black/60 text-white shadow transition-transform group-hover/preview:scale-110', preparing && 'animate-pulse')}>
            <ModeIcon className="size-4" />
          </span>
        ) : null}
      </button>
      <figcaption className="px-3 py-2 text-sm">
        <strong className="block truncate font-semibold">{artifact.title}</strong>
        {artifact.caption ? <div className="mt-0.5 line-clamp-2 text-xs text-ink-soft">{artifact.caption}</div> : null}
        <div className="mt-1.5 flex min-w-0 items-center gap-2 text-xs text-ink-faint">
          {maker ? (
            <span className="flex min-w-0 items-center gap-1.5" data-artifact-maker>
              {maker.agent ? <AgentAvatar agent={maker.agent} size={16} /> : null}
              <span className="truncate">{fill(texts.artifactBy, { name: maker.name })}</span>
            </span>
          ) : null}
          <span className="ml-auto flex shrink-0 items-center gap-1" data-artifact-media>
            <MediaIcon aria-hidden className="size-3.5" />
            {texts.artifactMedia[artifact.media] ?? artifact.media}
          </span>
        </div>
      </figcaption>
    </figure>
  );
}

/** The bubble's seam, bound to the space's agents. */
export function artifactViewSeam(agents: readonly Agent[]): ComponentType<{ message: Message; texts: Texts }> {
  return function MessageArtifact({ message, texts }) {
    const artifact = parseArtifact(message.card);
    return artifact ? <ArtifactView artifact={artifact} agents={agents} texts={texts} /> : null;
  };
}
