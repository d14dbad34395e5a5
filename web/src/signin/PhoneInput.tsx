import { useEffect, useRef, useState } from 'react';
import { Globe } from 'lucide-react';
import { cn } from '../kit/cn';
import { countryFromLanguages, countryName, countryOfNumber, nationalPart, PhoneCountry, phoneValue } from './phone';

interface PhoneInputProps {
  value: string;
  onChange: (value: string) => void;
  id?: string;
  className?: string;
  inputClassName?: string;
  autoFocus?: boolean;
  required?: boolean;
  disabled?: boolean;
  /** The language the countries are named in. */
  language: string;
}

function systemLanguages(): string[] {
  if (typeof navigator === 'undefined') return [];
  return navigator.languages?.length ? [...navigator.languages] : navigator.language ? [navigator.language] : [];
}

/** A country button and a national number field side by side; the value is "+", dial code, digits. */
export function PhoneInput({ value, onChange, id, className, inputClassName, autoFocus, required, disabled, language }: PhoneInputProps) {
  const [country, setCountry] = useState<PhoneCountry | null>(() => countryOfNumber(value) ?? countryFromLanguages(systemLanguages()));
  const [national, setNational] = useState(() => nationalPart(value, countryOfNumber(value)));
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  // Only the user's edits report a change: a stored number of a country not listed is never
  // erased just because the input was shown.
  const edit = (nextCountry: PhoneCountry | null, nextNational: string) => {
    setCountry(nextCountry);
    setNational(nextNational);
    const next = phoneValue(nextCountry, nextNational);
    if (next !== value) onChange(next);
  };

  useEffect(() => {
    const found = countryOfNumber(value);
    if (found && found.code !== country?.code) {
      setCountry(found);
      setNational(nationalPart(value, found));
    }
    // Only a change from outside moves the country; the country itself is the user's.
  }, [value]);

  useEffect(() => {
    if (!open) return undefined;
    const outside = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', outside);
    return () => document.removeEventListener('mousedown', outside);
  }, [open]);

  const buttonLabel = country ? `${countryName(country, language)} (+${country.dial})` : 'Country calling code';

  return (
    <div ref={box} className={cn('relative flex items-stretch gap-2', className)}>
      <button
        type="button"
        aria-label={buttonLabel}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-required={required && !country ? true : undefined}
        disabled={disabled}
        onClick={() => setOpen((was) => !was)}
        className="inline-flex shrink-0 items-center gap-1.5 rounded-lg border border-line bg-paper px-2.5 text-sm text-ink disabled:opacity-60"
      >
        {country ? <span aria-hidden>{country.flag}</span> : <Globe aria-hidden className="size-4 text-ink-faint" />}
        {country ? <span>+{country.dial}</span> : null}
      </button>
      <input
        id={id}
        type="tel"
        autoComplete="tel-national"
        autoFocus={autoFocus}
        required={required}
        disabled={disabled}
        placeholder={country?.placeholder}
        value={national}
        onChange={(event) => edit(country, event.target.value.replace(/[^\d ]/g, ''))}
        className={cn('min-w-0 flex-1', inputClassName)}
      />
      {open ? (
        <ul role="listbox" aria-label="Country calling code" className="absolute left-0 top-full z-40 mt-1 max-h-72 w-64 overflow-auto rounded-lg border border-line bg-paper py-1 shadow-lg">
          {PhoneCountry.map((option) => (
            <li
              key={option.code}
              role="option"
              aria-selected={option.code === country?.code}
              onClick={() => {
                edit(option, national);
                setOpen(false);
              }}
              className={cn('flex cursor-pointer items-center gap-2 px-3 py-2 text-sm hover:bg-track', option.code === country?.code && 'bg-brand-fill')}
            >
              <span aria-hidden>{option.flag}</span>
              <span className="flex-1 text-ink">{countryName(option, language)}</span>
              <span className="text-ink-faint">+{option.dial}</span>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
