// A message's attached file through a signed address: the picture (its box kept while it loads,
// so the thread does not move), a video showing its first frame, a markdown file read in the
// message sheet, or a file line that opens the file.
import { useState, type MouseEvent } from 'react';
import { BookOpen, FileText } from 'lucide-react';
import type { Message } from '../backend/records';
import { cn } from '../kit/cn';
import { onLinkClick } from '../links/openLink';
import { useSheetLayer } from '../sheets/layerContext';
import type { Texts } from '../texts';
import { attachmentShape, shownFileName, sizeText, videoAddress } from './attachmentRules';
import { useSignedAttachment } from './useSignedAttachment';

export interface AttachmentViewProps {
  attachmentId: string;
  /** The message's kind: an "image" message shows its picture. */
  kind: string;
  /** The name the message gives the file, when it gives one. */
  fileName: string | null;
  /** The generic name of a file. */
  fileLabel: string;
  /** The second line of a file read in the app. */
  readLabel: string;
}

const PICTURE = 'flex h-60 min-w-40 max-w-full items-center justify-center overflow-hidden rounded-lg bg-track outline-none focus-visible:ring-2 focus-visible:ring-brand';
const LINE = 'flex w-72 max-w-full items-center gap-3 rounded-lg border border-line bg-bg px-3 py-2 text-left text-sm text-ink outline-none hover:border-brand/50 focus-visible:ring-2 focus-visible:ring-brand';

export function AttachmentView({ attachmentId, kind, fileName, fileLabel, readLabel }: AttachmentViewProps) {
  const { meta, url } = useSignedAttachment(attachmentId);
  const sheets = useSheetLayer();
  const [reading, setReading] = useState(false);
  // Until the address is made the view keeps the place its picture or file line will take.
  if (!meta || !url) {
    return kind === 'image' ? (
      <span data-attachment="waiting" className={cn(PICTURE, 'w-60 text-sm text-ink-faint')}>…</span>
    ) : (
      <span data-attachment="waiting" className={LINE}>
        <FileText aria-hidden className="size-5 shrink-0 text-ink-faint" />
        <FileLines name={fileName?.trim() || fileLabel} detail={['…']} />
      </span>
    );
  }

  const shape = attachmentShape(kind, meta);
  const name = shownFileName(fileName, meta.object_path) || fileLabel;
  const size = sizeText(meta.byte_size);
  const open = (event: MouseEvent) => onLinkClick(event, url);

  if (shape === 'image') {
    return (
      <a href={url} target="_blank" rel="noopener noreferrer" onClick={open} data-attachment="image"
        className={PICTURE}>
        <img src={url} alt={name} loading="lazy" className="h-full w-auto max-w-full object-contain" />
      </a>
    );
  }
  if (shape === 'video') {
    return <video data-attachment="video" src={videoAddress(url)} controls playsInline preload="metadata" aria-label={name} className="aspect-video w-80 max-w-full rounded-lg bg-black" />;
  }
  if (shape === 'markdown' && sheets) {
    // Not disabled while it reads: a disabled button drops the focus the sheet gives back.
    const read = async () => {
      if (reading) return;
      setReading(true);
      try {
        const answer = await fetch(url);
        if (answer.ok) sheets.openMessage(name, await answer.text(), true);
        else console.error('attachment', answer.status);
      } catch (error) {
        console.error('attachment', error);
      } finally {
        setReading(false);
      }
    };
    return (
      <button type="button" onClick={() => void read()} aria-busy={reading} data-attachment="markdown" className={LINE}>
        <BookOpen aria-hidden className="size-5 shrink-0 text-brand" />
        <FileLines name={name} detail={[readLabel || fileLabel, size]} />
      </button>
    );
  }
  return (
    <a href={url} target="_blank" rel="noopener noreferrer" onClick={open} data-attachment="file" className={LINE}>
      <FileText aria-hidden className="size-5 shrink-0 text-ink-soft" />
      <FileLines name={name} detail={[meta.mime_type, size]} />
    </a>
  );
}

function FileLines({ name, detail }: { name: string; detail: (string | null)[] }) {
  return (
    <span className="min-w-0 flex-1">
      <span className="block truncate font-medium" title={name}>{name}</span>
      <span className="block truncate text-xs text-ink-soft">{detail.filter(Boolean).join(' · ')}</span>
    </span>
  );
}

/** The bubble's seam, bound to the texts of the page's language. */
export function MessageAttachment({ message, attachmentId, texts }: { message: Message; attachmentId: string; texts: Texts }) {
  return <AttachmentView attachmentId={attachmentId} kind={message.kind} fileName={message.kind === 'file' ? message.body : null} fileLabel={texts.file} readLabel={texts.readFile} />;
}
