// The composer of an open thread: who may be called in, which tags may be named, who will
// answer, what the agents suggest, and the sends through the thread's data. Kept apart from the
// thread view so that typing redraws only the foot of the thread.
import { useMemo, useState, type ReactNode } from 'react';
import { backend } from '../backend/client';
import type { Agent, Id, Message, Thread } from '../backend/records';
import { threadPeople } from '../faces';
import type { SpaceState } from '../space/types';
import type { Texts } from '../texts';
import { AnswerPreview } from './AnswerPreview';
import { mentionCandidates, tagCandidates } from './candidates';
import { Composer } from './Composer';
import { markedRanges, orderAnswering } from './marks';
import { useSuggestions } from './suggestions';
import { useAnswerPreview } from './useAnswerPreview';
import { newHashtags } from './tokens';
import { useTagState } from '../tags/TagState';

export interface ThreadComposerProps {
  space: SpaceState;
  thread: Thread;
  threadAgents: readonly Agent[];
  withPerson: boolean;
  me: Id | null;
  online: boolean;
  texts: Texts;
  reply: { message: Message; author: string; cancel(): void } | null;
  lastMessage: Message | null;
  seed?: string | null;
  onSeedUsed?: () => void;
  onSend(text: string): Promise<boolean>;
  onSendAudio(recording: Blob, seconds: number): Promise<boolean>;
  onSendFiles(files: File[], caption: string | null): Promise<boolean>;
  tools?: ReactNode;
  actions?: ReactNode;
  /** The Studio's button; on narrow screens it makes room while a text is typed and nothing records. */
  studio?: { button: ReactNode; recording: boolean };
}

export function ThreadComposer(props: ThreadComposerProps) {
  const { space, thread, threadAgents, texts, me } = props;
  const client = backend();
  const owner = space.isOwner;
  const group = thread.kind === 'group';
  const [draft, setDraft] = useState('');

  const mentionsOffered = group || (owner && !props.withPerson && thread.kind === 'direct' && threadAgents.length === 1);
  const people = useMemo(() => (props.withPerson ? [] : threadPeople(thread.id, space.members, space.people)), [props.withPerson, thread.id, space.members, space.people]);
  const mentions = useMemo(
    () => (mentionsOffered ? mentionCandidates(space.agents, people, me, texts.someone) : []),
    [mentionsOffered, space.agents, people, me, texts.someone],
  );

  const spaceTags = useTagState(space);
  const tagsOffered = owner && spaceTags.owned;
  const tags = useMemo(() => (tagsOffered ? tagCandidates(spaceTags.tags) : []), [tagsOffered, spaceTags.tags]);
  const onHashtags = tagsOffered
    ? (names: string[]) => {
        void (async () => {
          for (const name of newHashtags(names, spaceTags.tags)) await spaceTags.create(name).catch((error) => console.error('hashtag', error));
        })();
      }
    : undefined;

  const preview = useAnswerPreview(client, thread.id, draft, props.reply?.message.id ?? null, group && props.online);
  const answering = useMemo(() => {
    if (!preview) return [];
    const agents = preview.agentIds.map((id) => space.agents.find((a) => a.id === id)).filter((a): a is Agent => !!a);
    if (agents.length < 2) return agents;
    const order = new Map(space.members.filter((m) => m.conversation_id === thread.id && m.member_kind === 'agent').map((m) => [m.member_id, m.answer_order]));
    return orderAnswering(agents, draft, order);
  }, [preview, space.agents, space.members, thread.id, draft]);
  const marks = useMemo(() => (preview ? markedRanges(draft, preview.rule, answering, space.family?.name ?? '') : []), [preview, draft, answering, space.family?.name]);

  const lastAgentMessage = props.lastMessage?.sender_kind === 'agent' ? props.lastMessage.id : null;
  const suggestions = useSuggestions(client, thread.id, lastAgentMessage);

  return (
    <Composer
      texts={texts}
      disabled={!props.online}
      seed={props.seed}
      onSeedUsed={props.onSeedUsed}
      onSend={props.onSend}
      onSendAudio={props.onSendAudio}
      onSendFiles={props.onSendFiles}
      reply={props.reply ? { author: props.reply.author, text: props.reply.message.transcript || props.reply.message.body || '', cancel: props.reply.cancel } : null}
      tools={props.tools}
      actions={
        <>
          {props.actions}
          {props.studio && !props.studio.recording && draft.trim() ? <span className="hidden md:contents">{props.studio.button}</span> : props.studio?.button}
        </>
      }
      preview={preview ? <AnswerPreview rule={preview.rule} agents={answering} texts={texts} /> : null}
      marks={marks}
      onDraft={setDraft}
      mentionCandidates={mentions}
      tagCandidates={tags}
      onHashtags={onHashtags}
      suggestions={suggestions.shown}
      onSuggestionSent={suggestions.sent}
      onSuggestionDismissed={suggestions.dismiss}
    />
  );
}
