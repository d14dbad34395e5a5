import { useEffect, useState } from 'react';
import { Download } from 'lucide-react';
import type { Texts } from '../texts';
import { fill } from '../texts';
import { checkForUpdate, pressUpdateLater, updateLaterPressed, UPDATE_CHECK_PERIOD_MS, type FoundUpdate } from './update';

interface Props {
  texts: Texts;
  check?: () => Promise<FoundUpdate | null>;
}

/** The lead window's update line: asked at once and every 6 hours; "Later" for the page's life. */
export function UpdateBanner({ texts, check = checkForUpdate }: Props) {
  const [found, setFound] = useState<FoundUpdate | null>(null);
  const [later, setLater] = useState(updateLaterPressed);
  const [installing, setInstalling] = useState(false);

  useEffect(() => {
    let live = true;
    const ask = () =>
      void check().then((update) => {
        // A later "nothing" never hides an update already found.
        if (live && update) setFound(update);
      });
    ask();
    const timer = setInterval(ask, UPDATE_CHECK_PERIOD_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [check]);

  if (!found || later) return null;

  const install = async () => {
    setInstalling(true);
    try {
      await found.install();
    } catch (error) {
      console.error('update', error);
    } finally {
      setInstalling(false);
    }
  };

  return (
    <div className="flex flex-wrap items-center justify-center gap-x-3 gap-y-1 bg-brand-glow px-3 py-1.5 text-sm text-ink">
      <Download aria-hidden className="size-4 shrink-0 text-brand" />
      <span>{fill(texts.updateAvailable, { version: found.version })}</span>
      <button
        type="button"
        disabled={installing}
        onClick={() => void install()}
        className="rounded-md bg-brand-solid px-2.5 py-1 font-medium text-brand-on disabled:opacity-60"
      >
        {installing ? texts.updating : texts.updateInstall}
      </button>
      <button type="button" onClick={() => {
          pressUpdateLater();
          setLater(true);
        }} className="text-ink-soft underline-offset-2 hover:underline">
        {texts.updateLater}
      </button>
    </div>
  );
}
