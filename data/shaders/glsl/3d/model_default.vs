// Models without joints: positions in model space, placed by the model-view and projection matrices.
attribute vec3 position;
attribute vec2 texCoord;
attribute vec3 normal;

uniform mat4 projMat;
uniform mat4 modelViewMat;

varying vec2 vTexCoord;

void main() {
    gl_Position = projMat * modelViewMat * vec4(position, 1.0);
    vTexCoord = texCoord;
}
