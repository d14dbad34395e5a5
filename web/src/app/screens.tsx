// Every screen the shell mounts, by name. A screen that its own feature has not built yet is a
// plain placeholder here. A feature replaces its one line with a lazy import of its own screen,
// for example:
//   export const ThreadView = lazy(() => import('../thread/ThreadView').then((m) => ({ default: m.ThreadView })));
// (screens that are not seen at start stay lazy, so the first load stays small). The shell mounts
// each inside a ScreenBoundary: one that loads slowly or fails never blocks the rest.
import type {
  ForwardDialogProps,
  ScreenBase,
} from './screenProps';
import { lazy } from 'react';
import type { SpaceState } from '../space/types';
import type { TagScreen } from './navigation';
import { QuietButton } from '../kit/buttons';
import { ForwardDialog as ThreadForwardDialog } from '../thread/ForwardDialog';

function DialogPlaceholder({ name, onClose, texts }: { name: string; onClose?: () => void; texts: ScreenBase['texts'] }) {
  return (
    <div className="fixed inset-0 z-40 flex items-center justify-center bg-black/30 p-4" onMouseDown={onClose}>
      <div role="dialog" aria-label={name} data-screen={name} className="rounded-xl border border-line bg-paper p-5 text-sm text-ink shadow-lg" onMouseDown={(e) => e.stopPropagation()}>
        <p className="mb-4">{name}</p>
        {onClose ? <QuietButton onClick={onClose}>{texts.close}</QuietButton> : null}
      </div>
    </div>
  );
}

// The main pane
// The thread is what most windows show first: in the first load, not lazy.
export { ThreadView } from '../thread/ThreadView';
export const TagFeed = lazy(() => import('../feed/TagFeed').then((m) => ({ default: m.TagFeed })));
export const FavouritesFeed = lazy(() => import('../feed/FavouritesFeed').then((m) => ({ default: m.FavouritesFeed })));
export const SearchScreen = lazy(() => import('../search/SearchScreen').then((m) => ({ default: m.SearchScreen })));
export const TagsManager = lazy(() => import('../tags/TagsManager').then((m) => ({ default: m.TagsManager })));
export const SettingsScreen = lazy(() => import('../settings/SettingsRoute').then((m) => ({ default: m.SettingsRoute })));

// The sidebar's tags section
export { SidebarTags } from '../tags/SidebarTags';

// Dialogs on top
export const ThreadDialog = lazy(() => import('../threads-dialog/ShellThreadDialog').then((m) => ({ default: m.ShellThreadDialog })));
export const DeleteThreadDialog = lazy(() => import('../threads-dialog/DeleteThreadDialog').then((m) => ({ default: m.DeleteThreadDialog })));
export const ForwardDialog = (props: ForwardDialogProps) => <ThreadForwardDialog {...props} />;
export const SpaceDialog = lazy(() => import('../onboarding/SpaceBirthDialog').then((m) => ({ default: m.SpaceBirthDialog })));
export const OnboardingDialog = lazy(() => import('../onboarding/OnboardingDialog').then((m) => ({ default: m.OnboardingDialog })));
export const NamePrompt = lazy(() => import('../thread/NamePrompt').then((m) => ({ default: m.NamePrompt })));
export const Studio = (props: ScreenBase & { threadId: string; onClose(): void }) => <DialogPlaceholder name="Studio" onClose={props.onClose} texts={props.texts} />;

/**
 * What a deep link shows when it is a tag link of the shown space: its tags, or the tags manager
 * when it names none of them; undefined when the link is not a tag link.
 */
export async function tagScreenForLink(link: string, space: SpaceState): Promise<TagScreen | undefined> {
  const { tagScreenForLink: forLink } = await import('../tags/linkScreen');
  return forLink(link, space);
}

/** The window's address follows the shown feed, and opens the feed it names. */
export { useTagAddress } from '../tags/useTagAddress';

/** Whether the onboarding questionnaire is due for the signed-in user. */
export { useOnboardingDue } from '../onboarding/onboardingDue';
