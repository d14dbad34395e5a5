// The settings form kit and the sortable table kit.
export { cn } from './cn';
export * from './buttons';
export * from './form';
export { Switch } from './Switch';
export { ChoiceCards, type Choice } from './ChoiceCards';
export { ConfirmDialog } from './ConfirmDialog';
export { Select, type SelectOption } from './Select';
export * from './table';
export * from './sort';
