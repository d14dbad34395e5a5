import type { Texts } from '../texts';
import { SpaceMark } from '../brand/SpaceMark';
import type { BackendClient } from '../backend/client';
import { sendSignInCode, verifySignInCode } from './auth';
import { SignInForm } from './SignInForm';

/** The whole window until a session exists. An unknown e-mail address makes a new account. */
export function SignInScreen({ texts, client }: { texts: Texts; client: BackendClient }) {
  const header = (
    <div className="flex flex-col items-center gap-3 text-center">
      <SpaceMark size={56} />
      <h1 className="text-xl font-semibold text-ink">{texts.signInTitle}</h1>
    </div>
  );
  return (
    <main className="flex min-h-full flex-1 items-center justify-center bg-bg p-4">
      <div className="w-full max-w-[24rem] rounded-2xl border border-line bg-paper p-6 shadow-sm">
        <SignInForm
          texts={texts}
          header={header}
          send={(channel, address) => sendSignInCode(client, channel, address, true)}
          verify={(channel, address, code) => verifySignInCode(client, channel, address, code)}
        />
      </div>
    </main>
  );
}
