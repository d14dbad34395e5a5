import { useEffect, useState, type ReactNode } from 'react';
import type { Texts } from '../texts';
import { uiLanguage } from '../texts';
import { watchConnectivity } from '../connectivity/connectivity';
import { signInChannels, type SignInChannel } from './auth';
import { OtpForm } from './OtpForm';

interface SignInFormProps {
  texts: Texts;
  send: (channel: SignInChannel, address: string) => Promise<unknown>;
  verify: (channel: SignInChannel, address: string, code: string) => Promise<unknown>;
  header?: ReactNode;
  submitLabel?: string;
}

export function SignInForm({ texts, send, verify, header, submitLabel }: SignInFormProps) {
  const [channels, setChannels] = useState<SignInChannel[]>(['email']);
  // Asked again whenever the page comes back online: a page started offline still learns of
  // phone sign-in.
  const { generation } = watchConnectivity();
  useEffect(() => {
    let live = true;
    void signInChannels().then((offered) => live && setChannels(offered));
    return () => {
      live = false;
    };
  }, [generation]);
  return (
    <div className="flex flex-col gap-5">
      {header}
      <OtpForm texts={texts} channels={channels} send={send} verify={verify} submitLabel={submitLabel} language={uiLanguage()} />
    </div>
  );
}
