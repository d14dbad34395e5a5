// The message field at the foot of a thread: it grows with its text, offers agents, people and
// tags while "@" or "#" is typed, marks the words that decide who answers, and sends text, files
// (attached or pasted, with the text as caption) and voice messages.
import { Fragment, useEffect, useId, useLayoutEffect, useRef, useState, type ClipboardEvent, type KeyboardEvent, type ReactNode } from 'react';
import { Mic, MicOff, Paperclip, SendHorizontal, Square, X } from 'lucide-react';
import { cn } from '../kit/cn';
import { fill, type Texts } from '../texts';
import { pickerOptions, type Candidate } from './candidates';
import type { Range } from './marks';
import { MentionPicker, optionId } from './MentionPicker';
import { SuggestionChips } from './SuggestionChips';
import type { Suggestion } from './suggestions';
import { hashtagsOf, insertToken } from './tokens';
import { pickerTrigger, triggerKey } from './trigger';
import { canRecord, NO_RECORDER, useVoiceRecorder } from './useVoiceRecorder';

const MAX_LINES = 6;

export interface ComposerProps {
  texts: Texts;
  /** The page is offline. */
  disabled: boolean;
  /** A draft to put in the field; `onSeedUsed` once it is taken. */
  seed?: string | null;
  onSeedUsed?: () => void;
  /** Answers false when nothing was sent (the text stays). */
  onSend(text: string): Promise<boolean>;
  /** Each answers false when the send failed (the text stays). */
  onSendAudio?: (recording: Blob, seconds: number) => Promise<boolean>;
  onSendFiles?: (files: File[], caption: string | null) => Promise<boolean>;
  reply?: { author: string; text: string; cancel(): void } | null;
  tools?: ReactNode;
  actions?: ReactNode;
  preview?: ReactNode;
  marks?: readonly Range[];
  onDraft?: (text: string) => void;
  mentionCandidates?: readonly Candidate[];
  tagCandidates?: readonly Candidate[];
  onHashtags?: (names: string[]) => void;
  suggestions?: readonly Suggestion[];
  onSuggestionSent?: (id: string) => void;
  onSuggestionDismissed?: (id: string) => void;
}

const firstLineOf = (text: string) => text.split('\n').find((line) => line.trim())?.trim() ?? '';

/** The text with its marked ranges as highlighted boxes, for the mirror behind the field. */
function Marked({ text, marks }: { text: string; marks: readonly Range[] }) {
  const parts: ReactNode[] = [];
  let at = 0;
  marks.forEach((mark, index) => {
    if (mark.start < at || mark.end > text.length) return;
    parts.push(<Fragment key={`t${index}`}>{text.slice(at, mark.start)}</Fragment>);
    parts.push(<mark key={`m${index}`} className="rounded bg-brand-fill text-transparent ring-1 ring-brand-soft/50">{text.slice(mark.start, mark.end)}</mark>);
    at = mark.end;
  });
  parts.push(<Fragment key="rest">{text.slice(at)}{'\u200b'}</Fragment>);
  return <>{parts}</>;
}

export function Composer(props: ComposerProps) {
  const { texts, disabled } = props;
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const [caret, setCaret] = useState(0);
  const [active, setActive] = useState(0);
  const [dismissedAt, setDismissedAt] = useState('');
  const [suggestionId, setSuggestionId] = useState<string | null>(null);
  const field = useRef<HTMLTextAreaElement>(null);
  const mirror = useRef<HTMLDivElement>(null);
  const files = useRef<HTMLInputElement>(null);
  const listId = useId();
  const live = useRef(props);
  live.current = props;

  const change = (next: string, nextCaret = next.length) => {
    setText(next);
    setCaret(nextCaret);
    if (!next.trim()) setSuggestionId(null);
    live.current.onDraft?.(next);
  };

  const placeCaret = (at: number) => requestAnimationFrame(() => {
    const box = field.current;
    if (!box) return;
    box.focus();
    box.setSelectionRange(at, at);
  });

  // A seed replaces the text, with the caret at its end.
  useEffect(() => {
    if (!props.seed) return;
    change(props.seed);
    placeCaret(props.seed.length);
    live.current.onSeedUsed?.();
  }, [props.seed]); // eslint-disable-line react-hooks/exhaustive-deps

  // A reply being started brings the focus here.
  const replying = props.reply ? props.reply.text + props.reply.author : null;
  useEffect(() => {
    if (replying !== null) field.current?.focus();
  }, [replying]);

  // One line high, growing with the text up to six lines.
  useLayoutEffect(() => {
    const box = field.current;
    if (!box) return;
    const style = getComputedStyle(box);
    const line = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.5;
    const padding = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom) + parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth);
    box.style.height = 'auto';
    box.style.height = `${Math.min(box.scrollHeight + parseFloat(style.borderTopWidth) + parseFloat(style.borderBottomWidth), line * MAX_LINES + padding)}px`;
    if (mirror.current) mirror.current.scrollTop = box.scrollTop;
  }, [text]);

  // ---- the picker ----
  const mentions = props.mentionCandidates ?? [];
  const tags = props.tagCandidates ?? [];
  const trigger = pickerTrigger(text.slice(0, caret), { mentions: mentions.length > 0, tags: tags.length > 0 });
  const key = trigger ? `${triggerKey(trigger)}:${trigger.query}` : '';
  const options = trigger && triggerKey(trigger) !== dismissedAt ? pickerOptions(trigger.kind === 'mention' ? mentions : tags, trigger.query) : [];
  const open = options.length > 0;
  useEffect(() => setActive(0), [key]);

  const pick = (option: Candidate) => {
    if (!trigger) return;
    const done = insertToken(text, caret, trigger, option.word);
    change(done.text, done.caret);
    placeCaret(done.caret);
  };

  // ---- sending ----
  const recorder = useVoiceRecorder(async (recording, seconds) => {
    const sendAudio = live.current.onSendAudio;
    if (!sendAudio) return;
    setBusy(true);
    try {
      await sendAudio(recording, seconds);
    } finally {
      setBusy(false);
    }
  });

  const [recordable] = useState(canRecord);
  const canSend = !disabled && !busy && !recorder.recording && !!text.trim();

  async function send() {
    const now = live.current;
    if (!text.trim() || busy || disabled) return;
    setBusy(true);
    try {
      if (!(await now.onSend(text))) return;
      const names = hashtagsOf(text);
      if (now.onHashtags && names.length) now.onHashtags(names);
      if (suggestionId) now.onSuggestionSent?.(suggestionId);
      change('');
      setSuggestionId(null);
    } finally {
      setBusy(false);
    }
  }

  // Files go with the text as caption; a failed send keeps the text where it was.
  async function sendFiles(list: File[]) {
    const now = live.current;
    if (!list.length || !now.onSendFiles || busy || disabled) return;
    setBusy(true);
    try {
      const caption = text.trim() || null;
      if (await now.onSendFiles(list, caption)) change('');
    } finally {
      setBusy(false);
    }
  }

  const keyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    // An input method's composition owns its keys: Enter there picks a word, it does not send.
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    if (open) {
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        const step = event.key === 'ArrowDown' ? 1 : -1;
        setActive((now) => (now + step + options.length) % options.length);
        return;
      }
      if ((event.key === 'Enter' && !event.shiftKey) || event.key === 'Tab') {
        event.preventDefault();
        pick(options[Math.min(active, options.length - 1)]);
        return;
      }
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        if (trigger) setDismissedAt(triggerKey(trigger));
        return;
      }
    }
    if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      void send();
    }
  };

  const paste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const pasted = [...event.clipboardData.files];
    if (!pasted.length || !props.onSendFiles) return;
    event.preventDefault();
    void sendFiles(pasted);
  };

  const useSuggestion = (s: Suggestion) => {
    change(s.text);
    setSuggestionId(s.id);
    placeCaret(s.text.length);
  };

  const showChips = !text.trim() && !props.reply && !recorder.recording;
  const marks = props.marks ?? [];

  return (
    <div className="border-t border-line bg-paper pt-2">
      {recorder.error ? <p role="alert" className="px-4 pb-1.5 text-sm text-danger">{fill(texts.micUnavailable, { reason: recorder.error })}</p> : null}
      {props.reply ? (
        <div className="mx-4 mb-2 flex items-center gap-2 rounded-lg border-l-2 border-brand bg-bg py-1.5 pl-3 pr-1 text-sm">
          <div className="min-w-0 flex-1">
            <div className="truncate font-semibold text-ink">{fill(texts.replyingTo, { name: props.reply.author })}</div>
            <div className="truncate text-ink-soft">{firstLineOf(props.reply.text)}</div>
          </div>
          <button type="button" title={texts.close} aria-label={texts.close} onClick={props.reply.cancel}
            className="inline-flex size-7 shrink-0 items-center justify-center rounded-md text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand">
            <X aria-hidden className="size-4" />
          </button>
        </div>
      ) : null}
      {text.trim() ? props.preview : null}
      {showChips && props.suggestions?.length ? (
        <SuggestionChips suggestions={[...props.suggestions]} texts={texts} onUse={useSuggestion}
          onDismiss={(s) => {
            props.onSuggestionDismissed?.(s.id);
            if (suggestionId === s.id) setSuggestionId(null);
          }} />
      ) : null}
      <div className="flex items-end gap-2 px-4 pb-3">
        {props.tools}
        <div className="relative min-w-0 flex-1">
          {open && trigger ? (
            <MentionPicker id={listId} kind={trigger.kind} label={trigger.kind === 'mention' ? texts.mentionPicker : texts.tagPicker}
              options={options} active={Math.min(active, options.length - 1)} onActive={setActive} onPick={pick} />
          ) : null}
          <div aria-hidden ref={mirror}
            className="pointer-events-none absolute inset-0 overflow-hidden whitespace-pre-wrap break-words rounded-xl border border-transparent px-3.5 py-2 font-msg text-[length:var(--msg-size)] leading-[var(--msg-leading)] text-transparent [overflow-wrap:anywhere]">
            {marks.length ? <Marked text={text} marks={marks} /> : null}
          </div>
          <textarea
            ref={field}
            rows={1}
            value={text}
            placeholder={texts.write}
            aria-label={texts.write}
            aria-controls={open ? listId : undefined}
            aria-autocomplete="list"
            aria-activedescendant={open ? optionId(listId, Math.min(active, options.length - 1)) : undefined}
            disabled={disabled}
            onChange={(event) => change(event.target.value, event.target.selectionStart)}
            onSelect={(event) => setCaret(event.currentTarget.selectionStart)}
            onScroll={(event) => mirror.current && (mirror.current.scrollTop = event.currentTarget.scrollTop)}
            onKeyDown={keyDown}
            onPaste={paste}
            onBlur={() => setDismissedAt(trigger ? triggerKey(trigger) : '')}
            onFocus={() => setDismissedAt('')}
            className="relative block w-full resize-none overflow-y-auto rounded-xl border border-line bg-transparent px-3.5 py-2 font-msg text-[length:var(--msg-size)] leading-[var(--msg-leading)] text-ink [overflow-wrap:anywhere] placeholder:text-ink-faint focus:border-brand focus:outline-none disabled:opacity-60"
          />
        </div>
        {props.actions}
        {props.onSendFiles ? (
          <>
            <input ref={files} type="file" multiple hidden tabIndex={-1}
              onChange={(event) => {
                const chosen = [...(event.target.files ?? [])];
                event.target.value = '';
                void sendFiles(chosen);
              }} />
            <ToolButton label={texts.attach} disabled={disabled || busy} onClick={() => files.current?.click()}>
              <Paperclip aria-hidden className="size-4" />
            </ToolButton>
          </>
        ) : null}
        {props.onSendAudio && !recordable ? (
          // This engine has no recorder: the button says so instead of offering what cannot work.
          <span data-testid="record-unavailable" role="img" title={fill(texts.micUnavailable, { reason: NO_RECORDER })} aria-label={fill(texts.micUnavailable, { reason: NO_RECORDER })}
            className="inline-flex size-10 shrink-0 items-center justify-center rounded-full text-ink-faint opacity-60">
            <MicOff aria-hidden className="size-4" />
          </span>
        ) : null}
        {props.onSendAudio && recordable ? (
          <ToolButton label={recorder.recording ? texts.stop : texts.record} disabled={disabled && !recorder.recording} onClick={recorder.press}
            className={recorder.recording ? 'animate-pulse bg-danger text-white hover:bg-danger hover:text-white' : undefined}>
            {recorder.recording ? <Square aria-hidden className="size-3.5 fill-current" /> : <Mic aria-hidden className="size-4" />}
          </ToolButton>
        ) : null}
        <button type="button" onClick={() => void send()} disabled={!canSend} title={texts.send} aria-label={texts.send}
          className="inline-flex size-10 shrink-0 items-center justify-center rounded-full bg-brand-solid text-brand-on outline-none transition-opacity hover:bg-brand focus-visible:ring-2 focus-visible:ring-brand focus-visible:ring-offset-2 focus-visible:ring-offset-paper disabled:opacity-40">
          <SendHorizontal aria-hidden className="size-4" />
        </button>
      </div>
    </div>
  );
}

function ToolButton({ label, disabled, onClick, className, children }: { label: string; disabled?: boolean; onClick(): void; className?: string; children: ReactNode }) {
  return (
    <button type="button" title={label} aria-label={label} disabled={disabled} onClick={onClick}
      className={cn('inline-flex size-10 shrink-0 items-center justify-center rounded-full text-ink-soft outline-none hover:bg-track hover:text-ink focus-visible:ring-2 focus-visible:ring-brand disabled:opacity-40', className)}>
      {children}
    </button>
  );
}
