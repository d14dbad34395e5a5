import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { mentionCandidates } from './candidates';
import { MentionPicker } from './MentionPicker';

afterEach(cleanup);

describe('the mention picker', () => {
  it('shows each person with the face of the sidebar: both initials, or the first letter of the address', () => {
    const people = [
      { account_id: 'p1', first_name: 'Adam', last_name: 'Admin' },
      { account_id: 'p2', first_name: 'Mia', last_name: null },
    ];
    const options = mentionCandidates([], people, 'me', 'Someone');
    render(<MentionPicker id="picker" label="People" kind="mention" options={options} active={0} onActive={() => {}} onPick={() => {}} />);
    const faces = screen.getAllByRole('option').map((option) => option.querySelector('[title]')?.textContent);
    expect(faces).toEqual(['AA', 'M']);
  });
});
