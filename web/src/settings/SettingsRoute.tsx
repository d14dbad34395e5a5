// The settings screen as the shell mounts it: the shell's screen inputs turned into the screen's.
import { useCallback } from 'react';
import type { SettingsScreenProps as ShellSettingsProps } from '../app/screenProps';
import { backend } from '../backend/client';
import { SettingsScreen } from './SettingsScreen';

export function SettingsRoute({ space, texts, nav, account, initialTab, focus, onTab, onClose }: ShellSettingsProps) {
  // Opening a thread from the settings shows it and leaves the settings.
  const openThread = useCallback(
    (threadId: string) => {
      nav.openThread(threadId);
      onClose();
    },
    [nav, onClose],
  );
  const reload = useCallback(() => space.reload(), [space]);
  return (
    <SettingsScreen
      client={backend()}
      texts={texts}
      space={space}
      email={account}
      onChange={reload}
      openThread={openThread}
      onClose={onClose}
      onTab={onTab}
      initialTab={initialTab}
      focus={focus}
      deleteAccount={space.deleteAccount}
    />
  );
}
