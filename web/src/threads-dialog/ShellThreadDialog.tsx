// The thread dialog as the shell opens it: "New thread", the members, or a rename.
import type { ThreadDialogProps } from '../app/screenProps';
import { ThreadDialogScreen } from './ThreadDialogScreen';

export function ShellThreadDialog({ space, texts, nav, request, onClose }: ThreadDialogProps) {
  const opening = request.kind === 'new' ? { kind: 'new' as const } : { kind: request.kind, threadId: request.threadId };
  return <ThreadDialogScreen space={space} texts={texts} nav={nav} opening={opening} onClose={onClose} />;
}
