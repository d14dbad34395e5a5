// Every screen the shell mounts, by name, each a line naming its feature's screen, for example:
//   export const TagFeed = lazyScreen(() => import('../feed/TagFeed').then((m) => m.TagFeed));
// Screens that are not seen at start stay lazy, so the first load stays small; their code is
// fetched while the window is idle, so they still open at once. The shell mounts each inside a
// ScreenBoundary: one that loads slowly or fails never blocks the rest.
import type { ForwardDialogProps } from './screenProps';
import { lazyScreen } from '../kit/lazyScreen';
import type { SpaceState } from '../space/types';
import type { TagScreen } from './navigation';

// The main pane
// The thread is what most windows show first: in the first load, not lazy.
export { ThreadView } from '../thread/ThreadView';
export const TagFeed = lazyScreen(() => import('../feed/TagFeed').then((m) => m.TagFeed));
export const FavouritesFeed = lazyScreen(() => import('../feed/FavouritesFeed').then((m) => m.FavouritesFeed));
export const SearchScreen = lazyScreen(() => import('../search/SearchScreen').then((m) => m.SearchScreen));
export const TagsManager = lazyScreen(() => import('../tags/TagsManager').then((m) => m.TagsManager));
export const SettingsScreen = lazyScreen(() => import('../settings/SettingsRoute').then((m) => m.SettingsRoute));

// The sidebar's tags section
export { SidebarTags } from '../tags/SidebarTags';

// Dialogs on top
export const ThreadDialog = lazyScreen(() => import('../threads-dialog/ShellThreadDialog').then((m) => m.ShellThreadDialog));
export const DeleteThreadDialog = lazyScreen(() => import('../threads-dialog/DeleteThreadDialog').then((m) => m.DeleteThreadDialog));
export const ForwardDialog = lazyScreen<ForwardDialogProps>(() => import('../thread/ForwardDialog').then((m) => m.ForwardDialog));
export const SpaceDialog = lazyScreen(() => import('../onboarding/SpaceBirthDialog').then((m) => m.SpaceBirthDialog));
export const OnboardingDialog = lazyScreen(() => import('../onboarding/OnboardingDialog').then((m) => m.OnboardingDialog));
export const NamePrompt = lazyScreen(() => import('../thread/NamePrompt').then((m) => m.NamePrompt));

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
