import { MessageCircle, MessageCircleOff, PencilLine, type LucideIcon } from 'lucide-react';
import type { Texts } from '../../texts';
import type { ReplyMode } from '../../wording';

export const ReplyModeLooks: Readonly<Record<ReplyMode, { icon: LucideIcon; name: keyof Texts; hint: keyof Texts }>> = {
  direct: { icon: MessageCircle, name: 'replyDirect', hint: 'replyDirectHint' },
  draft: { icon: PencilLine, name: 'replyDraft', hint: 'replyDraftHint' },
  silent: { icon: MessageCircleOff, name: 'replySilent', hint: 'replySilentHint' },
};

export function replyModeName(mode: ReplyMode, texts: Texts): string {
  return texts[ReplyModeLooks[mode].name] as string;
}
