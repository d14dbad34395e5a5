import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { NOTHING_TYPED, stillTyping, typeAhead } from './typeahead';

/**
 * The option a key moves to in a list of `count` options, skipping disabled ones; the same one
 * when there is nowhere to go. Type-ahead is `typeAhead`.
 */
export function movedIndex(key: string, active: number, count: number, isDisabled: (index: number) => boolean): number {
  const enabled = [...Array(count).keys()].filter((index) => !isDisabled(index));
  if (enabled.length === 0) return -1;
  switch (key) {
    case 'Home':
    case 'PageUp':
      return enabled[0];
    case 'End':
    case 'PageDown':
      return enabled[enabled.length - 1];
    case 'ArrowDown':
      return enabled.find((index) => index > active) ?? (active < 0 ? enabled[0] : active);
    case 'ArrowUp':
      return [...enabled].reverse().find((index) => index < active) ?? (active < 0 ? enabled[enabled.length - 1] : active);
    default:
      return active;
  }
}

interface ListboxSetup {
  count: number;
  /** The chosen option's index, or -1. */
  selected: number;
  textOf: (index: number) => string;
  isDisabled?: (index: number) => boolean;
  onChoose: (index: number) => void;
}

/**
 * A button that opens a list box, driven by the keyboard as a platform list is: arrows, Home and
 * End move, Enter or Space choose, Escape closes, letters jump; focus goes to the list when it
 * opens and back to the button when it closes. A press outside closes it too.
 */
export function useListbox({ count, selected, textOf, isDisabled = () => false, onChoose }: ListboxSetup) {
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);
  const box = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const typed = useRef(NOTHING_TYPED);
  const baseId = useId();
  const listId = `${baseId}-list`;
  const optionId = (index: number) => `${baseId}-option-${index}`;

  const show = (start: number) => {
    setActive(start);
    setOpen(true);
  };
  const openAt = (key?: string) => {
    const from = selected >= 0 && !isDisabled(selected) ? selected : -1;
    show(from >= 0 ? from : movedIndex(key === 'ArrowUp' ? 'End' : 'Home', -1, count, isDisabled));
  };
  const close = (refocus: boolean) => {
    setOpen(false);
    if (refocus) trigger.current?.focus();
  };
  const choose = (index: number) => {
    if (index < 0 || isDisabled(index)) return;
    onChoose(index);
    close(true);
  };

  useEffect(() => {
    if (!open) return undefined;
    list.current?.focus();
    const outside = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    // Escape closes the list wherever focus went meanwhile.
    const escape = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') close(true);
    };
    document.addEventListener('mousedown', outside);
    document.addEventListener('keydown', escape);
    return () => {
      document.removeEventListener('mousedown', outside);
      document.removeEventListener('keydown', escape);
    };
  }, [open]);

  useEffect(() => {
    if (open && active >= 0) document.getElementById(optionId(active))?.scrollIntoView?.({ block: 'nearest' });
  }, [open, active]);

  const onTriggerKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    openAt(event.key);
  };

  const onListKeyDown = (event: KeyboardEvent) => {
    const { key } = event;
    if (key === 'Escape') {
      // The list closes, not the dialog or screen it sits in.
      event.preventDefault();
      event.stopPropagation();
      close(true);
    } else if (key === 'Tab') {
      close(false);
    } else if (key === 'Enter' || (key === ' ' && !stillTyping(typed.current, Date.now()))) {
      event.preventDefault();
      choose(active);
    } else if (['ArrowDown', 'ArrowUp', 'Home', 'End', 'PageUp', 'PageDown'].includes(key)) {
      event.preventDefault();
      setActive(movedIndex(key, active, count, isDisabled));
    } else {
      const step = typeAhead(typed.current, event, Date.now(), active, [...Array(count).keys()].map(textOf), isDisabled);
      if (!step) return;
      event.preventDefault();
      typed.current = step.typed;
      setActive(step.index);
    }
  };

  return {
    open,
    active,
    setActive,
    box,
    trigger,
    list,
    listId,
    optionId,
    toggle: () => (open ? close(false) : openAt()),
    choose,
    onTriggerKeyDown,
    onListKeyDown,
  };
}
