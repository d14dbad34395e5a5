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
    // The card hangs from a fixed height rather than being centred, so the mark and the title stay
    // where they are when the code step makes the card taller.
    <main className="flex min-h-full flex-1 items-start justify-center bg-bg px-4 pb-4 pt-[max(1rem,14vh)]">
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
