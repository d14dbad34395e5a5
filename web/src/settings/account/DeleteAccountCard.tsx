import { useState } from 'react';
import { ConfirmDialog, DangerButton, FormNotice, SettingsCard } from '../../kit';
import { failureText } from '../../backend/errors';
import type { Texts } from '../../texts';

const HAS_PEOPLE = 'other people are in your space';

/** The refusal as the card words it. */
export function deleteAccountFailure(failure: unknown, texts: Texts): string {
  const text = failureText(failure);
  return text.includes(HAS_PEOPLE) ? texts.deleteAccountHasPeople : text;
}

/** `deleteAccount` removes the account, clears this device's cache and signs out here. */
export function DeleteAccountCard({ texts, deleteAccount }: { texts: Texts; deleteAccount: () => Promise<void> }) {
  const [asking, setAsking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  return (
    <SettingsCard title={texts.deleteAccount} subtitle={texts.deleteAccountHint}>
      <div className="flex items-center justify-between gap-3">
        <FormNotice error={error} />
        <DangerButton className="ml-auto" onClick={() => setAsking(true)}>
          {texts.deleteAccount}
        </DangerButton>
      </div>
      {asking ? (
        <ConfirmDialog
          text={texts.deleteAccountConfirm}
          confirmLabel={texts.deleteAccount}
          cancelLabel={texts.cancel}
          onClose={() => setAsking(false)}
          onConfirm={async () => {
            setError(null);
            try {
              await deleteAccount();
            } catch (failure) {
              // The dialog closes; the refusal stands in the card where it can be read.
              setError(deleteAccountFailure(failure, texts));
            }
          }}
        />
      ) : null}
    </SettingsCard>
  );
}
