// What an agent made, inside its bubble: its still (the image, or the poster of an animation),
// its title and caption, and the way it opens. The full viewer belongs to the sheets.
import { useEffect, useState } from 'react';
import { ExternalLink, Film, Image as ImageIcon, Presentation } from 'lucide-react';
import { backend } from '../backend/client';
import type { Message } from '../backend/records';
import { signedAttachment } from '../message/signedAddress';
import type { Texts } from '../texts';
import { artifactOpening, parseArtifact, type Artifact } from './card';

function useStill(artifact: Artifact | null): string | null {
  const attachment = artifact ? (artifact.posterAttachmentId ?? (artifact.media === 'image' ? artifact.attachmentId : null)) : null;
  const direct = artifact ? (artifact.posterUrl ?? (artifact.media === 'image' ? artifact.url : null)) : null;
  const [signed, setSigned] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    setSigned(null);
    if (attachment) void signedAttachment(backend(), attachment).then((url) => live && setSigned(url), () => {});
    return () => {
      live = false;
    };
  }, [attachment]);
  return direct ?? signed;
}

const ICONS = { image: ImageIcon, animation: Film, demo: Presentation, deck: Presentation };

export function ArtifactCard({ message }: { message: Message; texts: Texts }) {
  const artifact = parseArtifact(message.card);
  const still = useStill(artifact);
  if (!artifact) return null;
  const Icon = ICONS[artifact.media];
  const opening = artifactOpening(artifact);
  return (
    <figure data-card="artifact" className="mt-2 w-72 max-w-full overflow-hidden rounded-lg border border-line bg-bg text-ink">
      {still ? (
        <img src={still} alt={artifact.title} className="block max-h-48 w-full bg-track object-cover" />
      ) : (
        <div className="flex h-24 items-center justify-center bg-track text-ink-faint"><Icon aria-hidden className="size-6" /></div>
      )}
      <figcaption className="px-3 py-2 text-sm">
        <div className="truncate font-semibold">{artifact.title}</div>
        {artifact.caption ? <div className="truncate text-xs text-ink-soft">{artifact.caption}</div> : null}
        {opening === 'page' && artifact.url ? (
          <a href={artifact.url} target="_blank" rel="noopener noreferrer"
            className="mt-1 inline-flex max-w-full items-center gap-1 text-xs font-medium text-brand hover:underline">
            <ExternalLink aria-hidden className="size-3.5 shrink-0" /><span className="truncate">{new URL(artifact.url).hostname.replace(/^www\./, '')}</span>
          </a>
        ) : null}
      </figcaption>
    </figure>
  );
}
