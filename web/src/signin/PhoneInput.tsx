import { useEffect, useState } from 'react';
import { Globe } from 'lucide-react';
import { cn } from '../kit/cn';
import { useListbox } from '../kit/listbox';
import { chooseCountry, countryName, countryOfNumber, PhoneCountry, phoneEntry, phoneValue, typedNational, type PhoneEntry } from './phone';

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

/**
 * A country button and a national number field side by side; the value is "+", dial code,
 * digits. A stored number of a country not listed shows in full under no country.
 */
export function PhoneInput({ value, onChange, id, className, inputClassName, autoFocus, required, disabled, language }: PhoneInputProps) {
  const [entry, setEntry] = useState<PhoneEntry>(() => phoneEntry(value, systemLanguages()));
  const { country, national } = entry;

  // Only the user's edits report a change: a stored number is never rewritten just because
  // the input was shown.
  const edit = (next: PhoneEntry) => {
    setEntry(next);
    const nextValue = phoneValue(next.country, next.national);
    if (nextValue !== value) onChange(nextValue);
  };

  useEffect(() => {
    if (value === phoneValue(country, national)) return;
    const found = countryOfNumber(value);
    // A change from outside moves the country, or shows a number of another country in full.
    if ((found && found.code !== country?.code) || (!found && value)) setEntry(phoneEntry(value, []));
  }, [value]);

  const listbox = useListbox({
    count: PhoneCountry.length,
    selected: PhoneCountry.findIndex((option) => option.code === country?.code),
    textOf: (index) => countryName(PhoneCountry[index], language),
    onChoose: (index) => edit(chooseCountry(entry, PhoneCountry[index])),
  });

  const buttonLabel = country ? `${countryName(country, language)} (+${country.dial})` : 'Country calling code';

  return (
    <div ref={listbox.box} className={cn('relative flex items-stretch gap-2', className)}>
      <button
        ref={listbox.trigger}
        type="button"
        aria-label={buttonLabel}
        aria-haspopup="listbox"
        aria-expanded={listbox.open}
        aria-controls={listbox.open ? listbox.listId : undefined}
        aria-required={required && !country ? true : undefined}
        disabled={disabled}
        onClick={listbox.toggle}
        onKeyDown={listbox.onTriggerKeyDown}
        className="inline-flex shrink-0 items-center gap-1.5 rounded-lg border border-line bg-paper px-2.5 text-sm text-ink disabled:opacity-60"
      >
        {country ? <span aria-hidden>{country.flag}</span> : <Globe aria-hidden className="size-4 text-ink-faint" />}
        {country ? <span>+{country.dial}</span> : null}
      </button>
      <input
        id={id}
        type="tel"
        autoComplete={country ? 'tel-national' : 'tel'}
        autoFocus={autoFocus}
        required={required}
        disabled={disabled}
        placeholder={country?.placeholder}
        value={national}
        onChange={(event) => edit({ country, national: typedNational(country, event.target.value) })}
        className={cn('min-w-0 flex-1', inputClassName)}
      />
      {listbox.open ? (
        <ul
          ref={listbox.list}
          id={listbox.listId}
          role="listbox"
          aria-label="Country calling code"
          tabIndex={-1}
          aria-activedescendant={listbox.active >= 0 ? listbox.optionId(listbox.active) : undefined}
          onKeyDown={listbox.onListKeyDown}
          className="absolute left-0 top-full z-40 mt-1 max-h-72 w-64 overflow-auto rounded-lg border border-line bg-paper py-1 shadow-lg outline-none"
        >
          {PhoneCountry.map((option, index) => (
            <li
              key={option.code}
              id={listbox.optionId(index)}
              role="option"
              aria-selected={option.code === country?.code}
              onMouseEnter={() => listbox.setActive(index)}
              onClick={() => listbox.choose(index)}
              className={cn(
                'flex cursor-pointer items-center gap-2 px-3 py-2 text-sm',
                option.code === country?.code && 'bg-brand-fill',
                index === listbox.active && 'bg-track',
              )}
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
